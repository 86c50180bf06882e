"""DLL planting: stand-in DLLs left beside a program and in the directory it is
started from must never be loaded.

Usage: planting_test.py --exe PROGRAM.exe [--dlls NAME,NAME...] [--with FILE]...
                        [--status N] [--timeout SECONDS] -- COMMAND [ARG...]

The program is copied into a fresh folder with the stand-ins beside it (and any
--with files, e.g. its icon); the same stand-ins go into a second folder, from
which COMMAND is run. In COMMAND, {exe} becomes the copy's Windows path and
{start} the start folder's. COMMAND must end with status --status (default 0).
Each stand-in exports what Wine's DLL of that name exports and only records
that it was loaded. The names are set to native-first, the search Windows uses
for DLLs that are not KnownDLLs. Before the real run, a probe that loads every
name by bare name proves the stand-ins would be seen.

Needs Wine's environment (source scripts/wine-env.sh), DISPLAY for a GUI program,
and MinGW-w64 to build the stand-ins. Examples:
  planting_test.py --exe build/windows/estrazia.exe --with assets/xico.ico \\
      -- wine build/windows/tests/planting/help_driver.exe {exe}
  planting_test.py --exe dist/estrazia-1.0.0-setup.exe -- wine {exe} /S
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import pe  # noqa: E402

WINE_DLLS = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows"
COMPILER = "x86_64-w64-mingw32-gcc-win32"
# What estrazia.exe loads, and what the common controls, the text area and the
# screen readers' live region (oleacc, through COM) load in turn.
DEFAULT_DLLS = "winmm,comctl32,uxtheme,msftedit,riched20,msacm32,oleacc"

STAND_IN = r"""
#include <windows.h>

void stand_in_export(void) {}

/* Appends its own path to the record; refuses to load, so that none of it runs. */
BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t line[MAX_PATH + 2];
    DWORD length = GetModuleFileNameW(self, line, MAX_PATH);
    line[length++] = L'\n';
    HANDLE record = CreateFileW(L"%(record)s", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    DWORD written;
    WriteFile(record, line, length * sizeof(wchar_t), &written, NULL);
    CloseHandle(record);
    return FALSE;
}
"""

PROBE = r"""
#include <windows.h>
int wmain(int argc, wchar_t** argv) {
    for (int i = 1; i < argc; ++i) LoadLibraryW(argv[i]);
    return 0;
}
"""


def windows_path(path):
    """Wine's drive Z: is the Unix root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def build_stand_in(name, record, folder):
    exports = pe.PeFile(os.path.join(WINE_DLLS, name + ".dll")).exports()
    lines = [f"LIBRARY {name}.dll", "EXPORTS"]
    for ordinal, export in exports:
        if export is None:
            lines.append(f"  ordinal_{ordinal}=stand_in_export @{ordinal} NONAME")
        else:
            lines.append(f"  {export}=stand_in_export @{ordinal}")
    definition = os.path.join(folder, name + ".def")
    source = os.path.join(folder, "stand_in.c")
    with open(definition, "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(source, "w") as f:
        f.write(STAND_IN % {"record": windows_path(record).replace("\\", "\\\\")})
    target = os.path.join(folder, name + ".dll")
    subprocess.run([COMPILER, "-shared", "-O2", "-s", "-o", target, source, definition], check=True)
    return target


def build_probe(folder):
    source = os.path.join(folder, "probe.c")
    with open(source, "w") as f:
        f.write(PROBE)
    target = os.path.join(folder, "planting-probe.exe")
    subprocess.run([COMPILER, "-municode", "-O2", "-s", "-o", target, source], check=True)
    return target


def loaded(record):
    """The stand-ins that were loaded, by path, then forgotten for the next run."""
    if not os.path.exists(record):
        return []
    with open(record, "rb") as f:
        paths = f.read().decode("utf-16-le").split("\n")
    os.remove(record)
    return [path for path in paths if path]


def run(command, start, names, timeout):
    env = dict(os.environ)
    native_first = ",".join(names) + "=n,b"
    env["WINEDLLOVERRIDES"] = ";".join(filter(None, [env.get("WINEDLLOVERRIDES"), native_first]))
    try:
        return subprocess.run(command, cwd=start, env=env, timeout=timeout).returncode
    except subprocess.TimeoutExpired:
        return "timed out"


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--dlls", default=DEFAULT_DLLS)
    parser.add_argument("--with", dest="companions", action="append", default=[])
    parser.add_argument("--status", type=int, default=0)
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()
    names = [name.strip().lower() for name in args.dlls.split(",") if name.strip()]

    with tempfile.TemporaryDirectory(prefix="planting-") as work:
        build, program, start = (os.path.join(work, d) for d in ("build", "program", "start"))
        for folder in (build, program, start):
            os.mkdir(folder)
        record = os.path.join(work, "loaded.txt")
        for name in names:
            stand_in = build_stand_in(name, record, build)
            shutil.copy(stand_in, program)
            shutil.copy(stand_in, start)

        # Beside a program that loads them by bare name, every stand-in must be seen.
        probe = shutil.copy(build_probe(build), program)
        run(["wine", probe] + names, start, names, args.timeout)
        os.remove(probe)
        seen = loaded(record)
        unseen = [n for n in names if not any(p.lower().endswith("\\" + n + ".dll") for p in seen)]
        if unseen:
            sys.exit(f"FAIL: the probe never loaded the stand-in {', '.join(unseen)}: this test would not see it")

        exe = shutil.copy(args.exe, program)
        for companion in args.companions:
            shutil.copy(companion, program)
        substitutions = {"{exe}": windows_path(exe), "{start}": windows_path(start)}
        command = [substitutions.get(arg, arg) for arg in args.command]
        status = run(command, start, names, args.timeout)
        planted = loaded(record)

    failed = False
    for path in sorted(set(planted)):
        failed = True
        print(f"FAIL: loaded the planted {path} ({planted.count(path)} times)")
    if status != args.status:
        failed = True
        print(f"FAIL: {' '.join(args.command)} ended with {status}, not {args.status}")
    if failed:
        sys.exit(1)
    print(f"{os.path.basename(args.exe)}: none of {', '.join(names)} loaded from beside it or its start folder")


if __name__ == "__main__":
    main()
