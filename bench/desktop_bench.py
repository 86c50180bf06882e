"""Measures both programs from outside, as run on a desktop, and prints one table.

Run by scripts/bench.sh inside a private Xvfb, with Wine's environment set.
Every figure is the median of several runs and is given as a ratio against
its yardstick, with the absolute values beside it:

- draw pacing: from the first number shown to the end of START, against the
  draw's pauses (draws x cycles x 1000 ms). START is pressed, a close request
  is queued right after the first number appears (the program takes it only
  once START has returned, and then ends), and the time the program needs to
  end after a close request, measured on the idle program, is taken off.
  Windows: labels read as texts by bench/pace_probe.exe. Linux: labels read as
  pixels from the X server every millisecond or so. A new draw shows as label 1
  changing right after label 5.
- start-up: from starting the process to the first time the screen shows the
  window as it looks once settled, against a minimal window program of the
  same toolkit, started the same way.
- idle: processor time of all the program's threads over 10 s of waiting
  (and of wineserver for the Windows program); peak resident memory (VmHWM).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
import x11  # noqa: E402

MAIN_TITLE = " Vendral - Estrazia V1.0 - Aggiornamento Novembre 2008"
FRAME = (10, 5, 675, 280)  # where both the program and the minimal windows sit
START, CYCLE_SELECTOR = (247, 191), (120, 191)  # client-area points of the Linux window


# --- Screen looks ---------------------------------------------------------------

def similar(image, reference, row_bytes, tile=64):
    """Share of equal tiles: tolerates a caret or focus frame drawn later."""
    rows = range(0, len(reference), row_bytes)
    if sum(image[at:at + row_bytes] == reference[at:at + row_bytes] for at in rows) < 0.5 * len(rows):
        return 0.0  # far from it: answered quickly, so polling stays fine-grained
    return x11.equal_tiles(image, reference, row_bytes, tile)


# --- Processes -----------------------------------------------------------------

def cpu_ns(pid):
    """Processor time of all of a process's threads, in nanoseconds."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total


def peak_rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def wineserver_pid():
    for pid in os.listdir("/proc"):
        if pid.isdigit():
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    if os.path.basename(f.read().split(b"\0")[0]).startswith(b"wineserver"):
                        return int(pid)
            except OSError:
                pass
    return None


class Launched:
    def __init__(self, command, cwd):
        self.process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.pid = self.process.pid

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


def command_for(program):
    return ["wine", program] if program.endswith(".exe") else [program]


# --- Start-up --------------------------------------------------------------------

def settled_look(program):
    launched = Launched(command_for(program), os.path.dirname(program))
    time.sleep(4.0)
    look = x11.screen_pixels(*FRAME)
    launched.stop()
    time.sleep(1.0)
    return look


def startup_ms(program, reference):
    row_bytes = len(reference) // FRAME[3]
    before = x11.screen_pixels(*FRAME)
    if similar(before, reference, row_bytes) > 0.5:
        sys.exit("the screen still shows a window where the next one will appear")
    began = time.monotonic()
    launched = Launched(command_for(program), os.path.dirname(program))
    try:
        while time.monotonic() - began < 30.0:
            if similar(x11.screen_pixels(*FRAME), reference, row_bytes) >= 0.99:
                return 1000.0 * (time.monotonic() - began)
            time.sleep(0.0005)
        sys.exit("%s never showed its settled window" % program)
    finally:
        launched.stop()
        time.sleep(1.0)


def measure_startup(program, minimal, runs):
    references = {p: settled_look(p) for p in (program, minimal)}
    timings = {program: [], minimal: []}
    for _ in range(runs):  # interleaved, so that both meet the same noise
        for p in (program, minimal):
            timings[p].append(startup_ms(p, references[p]))
    return statistics.median(timings[program]), statistics.median(timings[minimal])


# --- Idle processor time and memory ----------------------------------------------------

def measure_idle(program, title, seconds):
    launched = Launched(command_for(program), os.path.dirname(program))
    try:
        x11.wait_for_windows(launched.pid, title, timeout=30.0)
        time.sleep(2.0)
        server = wineserver_pid() if program.endswith(".exe") else None
        cpu_before = cpu_ns(launched.pid)
        server_before = cpu_ns(server) if server else 0
        time.sleep(seconds)
        cpu = (cpu_ns(launched.pid) - cpu_before) / 1e6
        server_cpu = (cpu_ns(server) - server_before) / 1e6 if server else None
        return cpu, server_cpu, peak_rss_kib(launched.pid)
    finally:
        launched.stop()
        time.sleep(0.5)


# --- Draw pacing ----------------------------------------------------------------------

def windows_pacing(probe, exe, cycles):
    def run(*args):
        out = subprocess.run(["wine", probe, *args], capture_output=True, text=True, timeout=900)
        if out.returncode != 0:
            sys.exit("pace_probe failed: " + out.stderr.strip())
        return dict(item.split("=") for item in out.stdout.split())
    return run("draw", windows_path(exe), str(cycles)), run("exit", windows_path(exe))


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def linux_labels(window):
    left, top, _, _ = x11.geometry(window)
    # Inside each number label's sunken border.
    return [(left + 60 + 110 * column + 3, top + 90 + 3, 94, 44) for column in range(5)]


def linux_launch(program):
    launched = Launched([program], os.path.dirname(program))
    [window] = x11.wait_for_windows(launched.pid, MAIN_TITLE, timeout=30.0)
    time.sleep(0.5)
    return launched, window


def linux_draw(program, cycles):
    launched, window = linux_launch(program)
    try:
        if cycles != 5:
            # The wheel over the drop-down steps through the entries, one real change each.
            x11.xdotool("mousemove", "--window", window, *CYCLE_SELECTOR,
                        "click", "--repeat", cycles // 5 - 1, "--delay", 60, 5)
            time.sleep(0.5)
        labels = linux_labels(window)
        shown = [x11.screen_pixels(*label) for label in labels]
        # Watched from before the click on: xdotool returns well after the click lands.
        clicking = subprocess.Popen(["xdotool", "mousemove", "--window", str(window), *map(str, START), "click", "1"])
        deadline = time.monotonic() + 11 * cycles + 60
        first = None
        draws, last_column, phases = 0, None, []
        while launched.process.poll() is None:
            now = time.monotonic()
            if now > deadline:
                sys.exit("the Linux draw did not end")
            for column, label in enumerate(labels):
                look = x11.screen_pixels(*label)
                # A label all of one colour is the window going away at the end.
                if look == shown[column] or look.count(look[:4]) * 4 == len(look):
                    continue
                shown[column] = look
                if first is None:
                    first = now
                    x11.request_close(window)  # queued behind START
                if column == 0 and last_column in (None, 4):
                    draws += 1
                if column != last_column:
                    phases.append(0)
                phases[-1] += 1
                last_column = column
            time.sleep(0.0005)
        end = time.monotonic()
        clicking.wait()
        if first is None:
            sys.exit("the Linux program showed no number")
        return {"draws": str(draws), "measured_ms": "%.1f" % (1000 * (end - first)),
                "fewest_changes": str(min(phases))}
    finally:
        launched.stop()


def linux_exit(program):
    launched, window = linux_launch(program)
    asked = time.monotonic()
    x11.request_close(window)
    while launched.process.poll() is None:
        time.sleep(0.0005)
    ended = time.monotonic()
    launched.stop()
    return {"exit_ms": "%.1f" % (1000 * (ended - asked))}


def pacing(one_run, cycles, runs):
    """Median ratio of (measured - exit time) to the pauses, and the raw medians."""
    ratios, measured, exits, draws = [], [], [], []
    for _ in range(runs):
        draw, ended = one_run(cycles)
        if int(draw["fewest_changes"]) < cycles - 3:  # a few equal numbers in a row go unseen
            sys.exit("the draw did not run %d cycles: %r" % (cycles, draw))
        pauses = int(draw["draws"]) * cycles * 1000.0
        took = float(draw["measured_ms"]) - float(ended["exit_ms"])
        ratios.append(took / pauses)
        measured.append(took)
        exits.append(float(ended["exit_ms"]))
        draws.append(int(draw["draws"]))
    return {"ratio": statistics.median(ratios), "over_ms": statistics.median(
        [m - d * cycles * 1000.0 for m, d in zip(measured, draws)]), "exit_ms": statistics.median(exits),
        "draws": draws}


# --- Generator ---------------------------------------------------------------------------

def generator(binary, repetitions):
    out = subprocess.run([binary, "--benchmark_repetitions=%d" % repetitions,
                          "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
                         capture_output=True, text=True, check=True).stdout
    medians = {}
    for entry in json.loads(out)["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            scale = {"ns": 1.0, "us": 1e3, "ms": 1e6}[entry["time_unit"]]
            medians[entry["run_name"]] = entry["cpu_time"] * scale
    return medians


# --- The table ------------------------------------------------------------------------------

ENGINE_TITLES = {"chromium": "Chromium", "firefox": "Firefox ESR", "webkit": "WebKitGTK"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--windows-exe", required=True)
    parser.add_argument("--minimal-win32", required=True)
    parser.add_argument("--pace-probe", required=True)
    parser.add_argument("--linux-program", required=True)
    parser.add_argument("--minimal-qt", required=True)
    parser.add_argument("--generator-bench", required=True)
    parser.add_argument("--startup-runs", type=int, default=11)
    parser.add_argument("--pacing-runs", type=int, default=3)
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    parser.add_argument("--web-results", nargs="*", default=[],
                        help="JSON files of bench/web_bench.mjs, one per engine: a column each")
    args = parser.parse_args()
    for name in ("windows_exe", "minimal_win32", "pace_probe", "linux_program", "minimal_qt", "generator_bench"):
        setattr(args, name, os.path.abspath(getattr(args, name)))

    x11.display()  # no X server: stop here, before any program is started
    rows = []
    status = lambda text: print("  " + text, file=sys.stderr, flush=True)

    status("generator")
    gen = generator(args.generator_bench, 5)

    results = {}
    builds = {
        "Windows (Wine)": dict(program=args.windows_exe, minimal=args.minimal_win32,
                               draw=lambda n: windows_pacing(args.pace_probe, args.windows_exe, n)),
        "Linux (Qt)": dict(program=args.linux_program, minimal=args.minimal_qt,
                           draw=lambda n: (linux_draw(args.linux_program, n), linux_exit(args.linux_program))),
    }
    for name, build in builds.items():
        status(name + ": start-up")
        startup = measure_startup(build["program"], build["minimal"], args.startup_runs)
        status(name + ": idle and memory")
        idle = measure_idle(build["program"], MAIN_TITLE, args.idle_seconds)
        minimal_idle = measure_idle(build["minimal"], "minimal", args.idle_seconds)
        status(name + ": draw pacing, 5 and 25 cycles, %d runs each" % args.pacing_runs)
        paces = {n: pacing(build["draw"], n, args.pacing_runs) for n in (5, 25)}
        results[name] = dict(startup=startup, idle=idle, minimal_idle=minimal_idle, paces=paces)

    names = list(builds)
    webs = []
    for path in args.web_results:
        with open(path) as results_file:
            webs.append(json.load(results_file))

    # A column per engine, where it has a figure of the row's kind.
    def cells(render, web_render=lambda w: "-"):
        return [render(results[name]) for name in names] + [web_render(w) for w in webs]

    def web_pacing(w, n):
        pace = w["pacing"][str(n)]
        return "%.4f (%+.0f ms; draws %s)" % (pace["ratio"], pace["overMs"], ",".join(map(str, pace["draws"])))

    def web_idle(w):
        if w["idleTaskMs"] is None:
            return "not measurable: no engine counters"
        return "%.2f ms of script (%.1f ms of the page's tasks), over %.0f s" % (
            w["idleScriptMs"], w["idleTaskMs"], w["idleSeconds"])

    for n in (5, 25):
        rows.append(["draw pacing, %d cycles: measured / pauses" % n] + cells(
            lambda r: "%.4f (%+.0f ms; draws %s)" % (r["paces"][n]["ratio"], r["paces"][n]["over_ms"],
                                                     ",".join(map(str, r["paces"][n]["draws"]))),
            lambda w: web_pacing(w, n)) + ["<= 1.005"])
    rows.append(["end after a close request (taken off above)"] + cells(
        lambda r: "%.1f ms" % r["paces"][5]["exit_ms"], lambda w: "%.1f ms" % w["endMs"]) + ["-"])
    rows.append(["start-up to painted window: program / minimal"] + cells(
        lambda r: "%.2f (%.0f / %.0f ms)" % (r["startup"][0] / r["startup"][1], *r["startup"]),
        lambda w: "%.2f (the pairs' median, their middle half %.2f to %.2f; %.0f / %.0f ms, navigation to five"
                  " labels shown, against plain HTML of the same controls; document %.0f, scripts %.0f,"
                  " WebAssembly %.0f, first window %.0f ms, the program running in it %.0f ms)" % (
                      w["startRatio"], *w["startRatioMiddleHalf"], w["shownMs"], w["minimalShownMs"],
                      *(w["startParts"][key] for key in ("document", "scripts", "wasm", "window", "running"))))
        + ["<= 1.2"])
    # The page in a browser without WebAssembly: the JavaScript build.
    plain_webs = [w.get("withoutWebAssembly") for w in webs]
    if any(plain_webs):
        blank_desktop = ["-"] * len(names)
        for n in (5, 25):
            rows.append(["the same without WebAssembly: draw pacing, %d cycles" % n] + blank_desktop
                        + [web_pacing(p, n) if p else "-" for p in plain_webs] + ["<= 1.005"])
        rows.append(["the same without WebAssembly: start-up, page / plain HTML"] + blank_desktop
                    + ["%.2f (middle half %.2f to %.2f; %.0f ms to five labels shown; the program running at"
                       " %.0f ms; %.1f KB gzipped)" % (
                        p["startRatio"], *p["startRatioMiddleHalf"], p["shownMs"], p["startParts"]["running"],
                        p["gzippedBytes"] / 1000)
                       if p else "-" for p in plain_webs] + ["-"])
    rows.append(["idle processor time over %.0f s" % args.idle_seconds] + cells(
        lambda r: "%.1f ms" % r["idle"][0] + ("" if r["idle"][1] is None else
                                              " (wineserver %.0f ms; with the minimal window %.0f ms)"
                                              % (r["idle"][1], r["minimal_idle"][1])),
        web_idle) + ["0"])
    rows.append(["peak resident memory: program / minimal"] + cells(
        lambda r: "%.2f (%.1f / %.1f MiB)" % (r["idle"][2] / r["minimal_idle"][2], r["idle"][2] / 1024,
                                                r["minimal_idle"][2] / 1024)) + ["-"])
    rows.append(["executable size", "%.0f KiB (minimal window: %.0f KiB)" % (
        os.path.getsize(args.windows_exe) / 1024, os.path.getsize(args.minimal_win32) / 1024),
        "%.0f KiB (+ Qt 6 shared libraries)" % (os.path.getsize(args.linux_program) / 1024)]
        + ["%.1f KB gzipped, all a first visit transfers" % (w["gzippedBytes"] / 1000) for w in webs]
        + ["-; page < 100 KB"])
    web_blank = ["-"] * len(webs)

    def web_lighthouse(w):
        found = w.get("lighthouse")
        if not found:
            return "-"
        host = "; host warned slow" if any("slower CPU" in text for text in found["warnings"]) else ""
        return "%d (host benchmark index %.0f%s)" % (found["score"], found["benchmarkIndex"], host)
    rows.append(["Lighthouse mobile performance score"] + ["-"] * len(names)
                + [web_lighthouse(w) for w in webs] + [">= 95"])
    rows.append(["getnumber per call", "-", "%.0f ns" % gen["getnumber"]] + web_blank + ["-"])
    rows.append(["Rnd per call: / getnumber", "-", "%.1f (%.0f ns)" % (gen["Rnd"] / gen["getnumber"], gen["Rnd"])]
                + web_blank + ["-"])
    rows.append(["one cycle's arithmetic: / its 100 ms pause", "-", "%.1e (%.1f us)" % (
        gen["cycleNumber"] / 1e8, gen["cycleNumber"] / 1e3)] + web_blank + ["-"])

    header = ["measure (medians)"] + names + ["%s (%s)" % (ENGINE_TITLES[w["engine"]], w["version"]) for w in webs] + ["goal"]
    widths = [max(len(row[i]) for row in [header] + rows) for i in range(len(header))]
    line = lambda row: "| " + " | ".join(cell.ljust(w) for cell, w in zip(row, widths)) + " |"
    print(line(header))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for row in rows:
        print(line(row))


if __name__ == "__main__":
    main()
