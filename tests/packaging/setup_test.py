"""The Windows setup as a user meets it, under Wine in a prefix of its own.

Usage: setup_test.py SETUP.exe WINDOWS.zip VERSION [SHORTCUT_COPY.lnk]
With SHORTCUT_COPY.lnk, the Start-menu shortcut the first install makes is
copied there, for tests/packaging/description_test.py to read its description.
Needs DISPLAY (a private Xvfb) and WINEPREFIX set to a fresh prefix. In order:
the setup asks for no administrator rights and speaks Italian; /S installs the
archive's files, the Start-menu shortcut and the uninstall entry (naming the
publisher, homepage and contact of the profile PUBLISHER names, if any); the installed
program starts from another folder and ends with status 0 on END; a second
setup upgrades in place; the quiet uninstall removes all of that and keeps a
file the user added; a setup into a folder of the user's choice is upgraded
there, and its uninstall leaves no folder behind. Stops at the first failure.
"""
import functools
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree
import zipfile

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import publisher_profile  # noqa: E402
import x11  # noqa: E402

MAIN_TITLE = " Vendral - Estrazia V1.0 - Aggiornamento Novembre 2008"
END = (547, 191)  # client-area centre of END
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Estrazia"
UNINSTALLER = "disinstalla.exe"
CUSTOM_FOLDER = r"C:\Giochi\Estrazia"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# --- Wine -----------------------------------------------------------------------------

def wine(*args, timeout=120):
    """Runs a Windows program to its end; its output goes through files, as the
    prefix's own service processes that it may start keep any pipe open."""
    with tempfile.TemporaryFile() as out:
        result = subprocess.run(["wine", *args], stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL,
                                timeout=timeout)
        out.seek(0)
        result.stdout = out.read().decode(errors="replace")
    return result


def programs_from_temp():
    """Command lines of this prefix's processes that run a program from its temporary folder."""
    prefix = ("WINEPREFIX=" + os.environ["WINEPREFIX"]).encode()
    temp = environment_variable("TEMP").lower().encode() + b"\\"
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                if prefix not in f.read().split(b"\0"):
                    continue
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                command = f.read().replace(b"\0", b" ").strip()
        except OSError:
            continue
        if command.lower().startswith(temp):
            found.append(command.decode(errors="replace"))
    return found


def settle(timeout=60):
    """The uninstaller starts a copy of itself from the temporary folder and ends at once: waits for that copy."""
    deadline = time.monotonic() + timeout
    while programs_from_temp():
        if time.monotonic() > deadline:
            raise Failure("still running after %d s (a window waiting for an answer?): %s" % (
                timeout, programs_from_temp()))
        time.sleep(0.1)


def unix_path(windows_path):
    """Drive C: of the prefix, as Wine maps it."""
    check(windows_path[:3].upper() == "C:\\", "not on drive C: %r" % windows_path)
    return os.path.join(os.environ["WINEPREFIX"], "drive_c", *windows_path[3:].split("\\"))


@functools.lru_cache(maxsize=None)
def environment_variable(name):
    return wine("cmd", "/c", "echo", "%" + name + "%").stdout.strip()


def registry_values(key):
    """Name -> (type, text) of the key's values, or None when the key does not exist.
    Read from `reg export`, whose file is UTF-16 and so keeps every character:
    `reg query` prints in the console's code page."""
    with tempfile.TemporaryDirectory() as folder:
        exported = os.path.join(folder, "key.reg")
        result = wine("reg", "export", key, "Z:" + exported.replace("/", "\\"), "/y")
        if result.returncode != 0:
            check("Unable to find" in result.stdout, "reg export %s failed: %s" % (key, result.stdout.strip()))
            return None
        with open(exported, encoding="utf-16") as f:
            lines = f.read().splitlines()
    values = {}
    for line in lines:
        text = re.fullmatch(r'"((?:[^"\\]|\\.)*)"="((?:[^"\\]|\\.)*)"', line)
        number = re.fullmatch(r'"((?:[^"\\]|\\.)*)"=dword:([0-9a-f]{8})', line)
        unescape = lambda escaped: re.sub(r"\\(.)", r"\1", escaped)
        if text:
            values[unescape(text.group(1))] = ("REG_SZ", unescape(text.group(2)))
        elif number:
            values[unescape(number.group(1))] = ("REG_DWORD", "0x" + number.group(2))
    return values


def run_command_line(command_line):
    """Runs a registry-style command line: a quoted program, then its arguments."""
    check(command_line.startswith('"'), "the command line does not quote its program: %r" % command_line)
    program, _, arguments = command_line[1:].partition('"')
    result = wine(unix_path(program), *arguments.split())
    settle()
    return result


# --- What the setup leaves ------------------------------------------------------------

def shortcut(path):
    """Target, working folder, icon and description (its tooltip) of a shell link (.lnk) file."""
    with open(path, "rb") as f:
        data = f.read()
    flags = int.from_bytes(data[0x14:0x18], "little")
    at = 0x4C
    if flags & 0x1:  # an item ID list
        at += 2 + int.from_bytes(data[at:at + 2], "little")
    target = ""
    if flags & 0x2:  # link info, with the target's local path
        size = int.from_bytes(data[at:at + 4], "little")
        info = data[at:at + size]
        offset = int.from_bytes(info[16:20], "little")
        target = info[offset:info.index(b"\0", offset)].decode("latin-1")
        at += size
    strings = {}
    for bit, name in ((0x4, "name"), (0x8, "relative"), (0x10, "folder"), (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count = int.from_bytes(data[at:at + 2], "little")
            strings[name] = data[at + 2:at + 2 + 2 * count].decode("utf-16-le").rstrip("\0")
            at += 2 + 2 * count
    return target, strings.get("folder", ""), strings.get("icon", ""), strings.get("name", "")


class Places:
    def __init__(self):
        self.default_folder = environment_variable("LOCALAPPDATA") + r"\Programs\Estrazia"
        start_menu = environment_variable("APPDATA") + r"\Microsoft\Windows\Start Menu\Programs"
        self.start_menu = unix_path(start_menu)
        self.shortcut = os.path.join(self.start_menu, "Estrazia.lnk")
        environment_variable("TEMP")  # asked now, so that waiting for the uninstaller starts at once


def check_installed(places, folder, archive, version):
    """The archive's files, the uninstaller, the shortcut and the uninstall entry, all for `folder`."""
    local = unix_path(folder)
    check(os.path.isdir(local), "nothing installed in %s" % folder)
    expected = sorted(archive.namelist() + [UNINSTALLER])
    check(sorted(os.listdir(local)) == expected, "%s holds %s, not %s" % (folder, sorted(os.listdir(local)), expected))
    for name in archive.namelist():
        with open(os.path.join(local, name), "rb") as f:
            check(f.read() == archive.read(name), "the installed %s is not the archive's" % name)

    check(os.path.isfile(places.shortcut), "no Start-menu shortcut Estrazia")
    links = [name for name in os.listdir(places.start_menu) if "estrazia" in name.lower()]
    check(links == ["Estrazia.lnk"], "the Start menu holds %s" % links)
    target, working_folder, icon, _ = shortcut(places.shortcut)
    check(target.lower() == (folder + r"\estrazia.exe").lower(), "the shortcut points to %r" % target)
    check(working_folder.lower() == folder.lower(), "the shortcut starts in %r" % working_folder)
    check(icon.lower() == (folder + r"\xico.ico").lower(), "the shortcut's icon is %r" % icon)

    values = registry_values(UNINSTALL_KEY)
    check(values is not None, "no uninstall entry " + UNINSTALL_KEY)
    uninstaller = '"%s\\%s"' % (folder, UNINSTALLER)
    profile = publisher_profile.fields()
    for name, wanted in (("DisplayName", "Estrazia"), ("DisplayVersion", version),
                         ("Publisher", profile["ESTRAZIA_PUBLISHER_NAME"]),
                         ("URLInfoAbout", profile["ESTRAZIA_HOMEPAGE_URL"]),
                         ("HelpLink", "mailto:" + profile["ESTRAZIA_PUBLISHER_EMAIL"]),
                         ("DisplayIcon", folder + r"\xico.ico"), ("UninstallString", uninstaller),
                         ("QuietUninstallString", uninstaller + " /S")):
        check(values.get(name) == ("REG_SZ", wanted), "uninstall entry %s is %s, not %r" % (name, values.get(name),
                                                                                           wanted))
    kind, size = values.get("EstimatedSize", ("", "0"))
    files_kib = sum(info.file_size for info in archive.infolist()) / 1024
    check(kind == "REG_DWORD" and abs(int(size, 16) - files_kib) <= 0.05 * files_kib + 4,
          "EstimatedSize is %s %s, the files take %.0f KiB" % (kind, size, files_kib))


def check_removed(places, folder, left):
    """Nothing of ours left: only the files named in `left` stay in the folder (and then the folder too)."""
    local = unix_path(folder)
    if left:
        check(os.path.isdir(local) and sorted(os.listdir(local)) == sorted(left),
              "%s holds %s after the uninstall, not just the user's %s" % (
                  folder, os.listdir(local) if os.path.isdir(local) else "nothing", left))
    else:
        check(not os.path.exists(local), "%s is still there after the uninstall" % folder)
    check(not os.path.exists(places.shortcut), "the Start-menu shortcut is still there")
    check(registry_values(UNINSTALL_KEY) is None, "the uninstall entry is still there")


def uninstall_quietly():
    values = registry_values(UNINSTALL_KEY)
    check(values is not None and "QuietUninstallString" in values, "no QuietUninstallString")
    result = run_command_line(values["QuietUninstallString"][1])
    check(result.returncode == 0, "the quiet uninstall ended with status %d" % result.returncode)


def install(setup, *arguments):
    result = wine(setup, "/S", *arguments)
    check(result.returncode == 0, "setup /S %s ended with status %d" % (" ".join(arguments), result.returncode))


# --- The steps ------------------------------------------------------------------------

def no_administrator_prompt(setup):
    with open(setup, "rb") as f:
        data = f.read()
    start, end = data.find(b"<assembly"), data.find(b"</assembly>")
    check(start >= 0 and end > start, "the setup has no manifest")
    manifest = ElementTree.fromstring(data[start:end + len(b"</assembly>")])
    levels = [e.get("level") for e in manifest.iter() if e.tag.endswith("}requestedExecutionLevel")]
    check(levels == ["asInvoker"], "the setup asks for execution level %s" % levels)
    return "the setup runs as the user who starts it (asInvoker): no administrator prompt"


def speaks_italian(setup):
    process = subprocess.Popen(["wine", setup], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        # Its caption ends in a blank.
        x11.wait_for_windows(process.pid, x11.pattern("Installazione di Estrazia") + " ?", timeout=30)
    except AssertionError:
        raise Failure('no setup window titled "Installazione di Estrazia"')
    finally:
        process.kill()
        process.wait()
    return 'started without /S, the setup shows its window "Installazione di Estrazia"'


def silent_install(setup, archive, version, places, keep_shortcut):
    install(setup)
    check_installed(places, places.default_folder, archive, version)
    if keep_shortcut:
        shutil.copyfile(places.shortcut, keep_shortcut)
    return "/S installs %s, the uninstaller, the shortcut and the uninstall entry in %s" % (
        ", ".join(sorted(archive.namelist())), places.default_folder)


def program_runs(places):
    program = unix_path(places.default_folder + r"\estrazia.exe")
    elsewhere = tempfile.mkdtemp(prefix="elsewhere-")
    process = subprocess.Popen(["wine", program], cwd=elsewhere, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = x11.wait_for_windows(process.pid, x11.pattern(MAIN_TITLE), timeout=30)[0]
        # A press before the program waits for input is lost: press again until it ends.
        deadline = time.monotonic() + 30
        while process.poll() is None and time.monotonic() < deadline:
            x11.click(window, *END)
            try:
                process.wait(timeout=2)
            except subprocess.TimeoutExpired:
                pass
        status = process.poll()
        check(status == 0, "the installed program %s" % ("did not end on END" if status is None
                                                          else "ended with status %d" % status))
    except AssertionError:
        raise Failure("the installed program, started from another folder, shows no main window")
    finally:
        if process.poll() is None:
            process.kill()
        process.wait()
        os.rmdir(elsewhere)
    return "the installed program, started from another folder, shows its window and ends with status 0 on END"


def upgrade_in_place(setup, archive, version, places):
    # An older installation: another program file and another version in the entry.
    with open(unix_path(places.default_folder + r"\estrazia.exe"), "wb") as f:
        f.write(b"MZ an older estrazia.exe")
    check(wine("reg", "add", UNINSTALL_KEY, "/v", "DisplayVersion", "/d", "0.9.0", "/f").returncode == 0,
          "could not make the installation look older")
    install(setup)
    check_installed(places, places.default_folder, archive, version)
    return "a second /S over an older installation replaces its files and its version in place"


def uninstall_keeps_user_files(places):
    users_file = unix_path(places.default_folder + r"\appunti.txt")
    with open(users_file, "w") as f:
        f.write("12 34 56 78 90")
    uninstall_quietly()
    check_removed(places, places.default_folder, ["appunti.txt"])
    with open(users_file) as f:
        check(f.read() == "12 34 56 78 90", "the user's file was changed")
    os.remove(users_file)
    os.rmdir(unix_path(places.default_folder))
    return "the QuietUninstallString removes the files, the shortcut and the entry; the user's file stays"


def chosen_folder(setup, archive, version, places):
    install(setup, "/D=" + CUSTOM_FOLDER)
    check_installed(places, CUSTOM_FOLDER, archive, version)
    install(setup)
    check_installed(places, CUSTOM_FOLDER, archive, version)
    check(not os.path.exists(unix_path(places.default_folder)), "the upgrade went to the default folder")
    uninstall_quietly()
    check_removed(places, CUSTOM_FOLDER, [])
    return "a setup into %s is upgraded there; its uninstall leaves no folder, shortcut or entry" % CUSTOM_FOLDER


def main():
    setup, zip_file, version = sys.argv[1:4]
    keep_shortcut = sys.argv[4] if len(sys.argv) > 4 else None
    archive = zipfile.ZipFile(zip_file)
    setup = os.path.abspath(setup)
    # A server that stays up between the many short wine commands: each saves a cold start.
    subprocess.run(["wineserver", "-p"])
    places = Places()
    steps = [
        lambda: no_administrator_prompt(setup),
        lambda: speaks_italian(setup),
        lambda: silent_install(setup, archive, version, places, keep_shortcut),
        lambda: program_runs(places),
        lambda: upgrade_in_place(setup, archive, version, places),
        lambda: uninstall_keeps_user_files(places),
        lambda: chosen_folder(setup, archive, version, places),
    ]
    try:
        for step in steps:
            started = time.monotonic()
            done = step()
            print("ok (%.1f s): %s" % (time.monotonic() - started, done), flush=True)
    except Failure as failure:
        sys.exit("setup check failed: %s" % failure)
    finally:
        subprocess.run(["wineserver", "-k"])


if __name__ == "__main__":
    main()
