#!/usr/bin/env bash
# Checks the packages: the archive holds exactly the program, its icon and
# LEGGIMI.txt; the setup is a 64-bit Windows program, and under Wine in a fresh
# prefix it installs, upgrades and uninstalls as tests/packaging/setup_test.py
# describes; the MSIX package is what Windows and the Store read, a signed copy
# verifies, and its program starts under Wine with its icon
# (tests/packaging/msix_test.py); winget's manifests keep their schema's rules
# and describe the setup (tests/packaging/winget_test.py); SHA256SUMS beside
# them lists the five packages; the .deb has its version,
# its Qt dependencies and its files, its desktop entry and AppStream metainfo
# pass desktop-file-validate and appstreamcli, and the program unpacked from it into a
# throwaway root starts in Xvfb and ends with status 0 on END. With --install
# the .deb is also installed with apt-get, started as /usr/games/estrazia,
# ended, and removed again. Debian's lintian finds no error and no warning in
# the .deb, whose manual page man shows without a warning. Every package carries the publisher's profile
# (PUBLISHER, placeholders without one) as tests/packaging/publisher_test.py reads it,
# and the one-line and long descriptions (tests/packaging/description_test.py).
# Every picture of the icon they carry is sharp, of its size and as drawn
# (tests/icons/packages_test.py).
# The web archive holds the browser build's site exactly as the browser tests
# ran it, every file at the top.
# Usage: check-packages.sh WINDOWS.zip SETUP.exe STORE.msix LINUX.deb WEB.zip [--install]
#        (the winget manifests are looked for in winget/ beside the setup)
set -euo pipefail
cd "$(dirname "$0")/../.."
# The checks read what was packed and sign only with keys of their own: the
# build's key, a token's above all, must never be reached for from here.
unset "${!SIGN_@}"
# Nothing here reads standard input, and Wine fails when it is closed: its
# client's socket then takes descriptor 0 ("recvmsg: Socket operation on non-socket").
exec </dev/null
zip_file=$1
setup_file=$2
msix_file=$3
deb_file=$4
web_file=$5
install=${6:-}
version=$(sed -n 's/^project(estrazia VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
root=$(mktemp -d)
# Wine's server writes its prefix once more as it ends: wait for it before removing.
clean_up() {
    if [ -d "$root/wineprefix" ]; then
        WINEPREFIX="$root/wineprefix" wineserver -k 2>/dev/null || true
        WINEPREFIX="$root/wineprefix" wineserver -w 2>/dev/null || true
    fi
    rm -rf "$root"
}
trap clean_up EXIT
fail() { echo "package check failed: $*"; exit 1; }

python3 - "$zip_file" <<'PY'
import sys, zipfile
names = sorted(zipfile.ZipFile(sys.argv[1]).namelist())
if names != ["LEGGIMI.txt", "estrazia.exe", "xico.ico"]:
    sys.exit("package check failed: the archive holds %s" % names)
archive = zipfile.ZipFile(sys.argv[1])
if archive.read("estrazia.exe")[:2] != b"MZ":
    sys.exit("package check failed: estrazia.exe is no Windows program")
if b"\r\n" not in archive.read("LEGGIMI.txt"):
    sys.exit("package check failed: LEGGIMI.txt lacks Windows line ends")
PY
unzip -p "$zip_file" LEGGIMI.txt | grep -q "Estrazia $version " || fail "LEGGIMI.txt does not name version $version"
echo "ok: $zip_file holds estrazia.exe, xico.ico and LEGGIMI.txt"

python3 - "$setup_file" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
header = struct.unpack_from("<I", data, 0x3C)[0] if data[:2] == b"MZ" else 0
if data[header:header + 4] != b"PE\0\0" or struct.unpack_from("<H", data, header + 4)[0] != 0x8664:
    sys.exit("package check failed: the setup is no 64-bit Windows program")
PY
# A prefix of its own: what the setup leaves is judged against a clean one.
(
    export WINEPREFIX="$root/wineprefix" WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
    source scripts/wine-env.sh &&
        scripts/with-xvfb.sh python3 tests/packaging/setup_test.py "$setup_file" "$zip_file" "$version" \
            "$root/Estrazia.lnk"
) || fail "the setup did not install, upgrade or uninstall as it should"

# Stand-ins for the DLLs the setup and its uninstaller load, left beside them,
# are never loaded. Not planted: uxtheme and version, which Wine's own comctl32
# and user32 load while the process starts, before any code of the setup runs.
(
    export WINEPREFIX="$root/wineprefix" WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
    source scripts/wine-env.sh &&
        scripts/with-xvfb.sh bash -c '
            set -e
            dlls=comctl32,userenv,setupapi,apphelp,propsys,dwmapi,oleacc,shfolder,riched20,msftedit
            python3 tests/planting/planting_test.py --exe "$1" --dlls "$dlls" -- wine {exe} /S
            uninstaller=$(find "$WINEPREFIX/drive_c/users" -path "*/Programs/Estrazia/disinstalla.exe" | head -n 1)
            [ -n "$uninstaller" ] || { echo "the setup installed no uninstaller"; exit 1; }
            python3 tests/planting/planting_test.py --exe "$uninstaller" --dlls "$dlls" -- wine {exe} /S
        ' planting "$setup_file"
) || fail "the setup or its uninstaller loaded a DLL planted beside it"

# The Store's package, read back by a reader of the tests' own; one signed copy verified;
# the program taken out of it started under Wine, showing its icon.
python3 tests/packaging/msix_faults_test.py || fail "the MSIX reader lets a broken package through"
mkdir -p "$root/msix"
MSIX_UNPACK_TO="$root/msix" /usr/bin/python3 tests/packaging/msix_test.py "$msix_file" "$zip_file" "$version" ||
    fail "the MSIX package is not as Windows and the Store read one"
(
    export WINEPREFIX="$root/wineprefix" WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
    source scripts/wine-env.sh &&
        scripts/with-xvfb.sh tests/e2e-windows/icon_test.sh "$root/msix/estrazia.exe" "$root/msix/xico.ico"
) || fail "the program taken out of the MSIX package did not start with its icon under Wine"
echo "ok: the program taken out of $msix_file starts under Wine with its icon"

# Every picture of the icon in the packages and the site, read back: xico.ico
# and the program's own icon, sizes, sharpness, and each against its drawing.
/usr/bin/python3 tests/icons/packages_test.py "$zip_file" "$msix_file" "$deb_file" "$web_file" ||
    fail "the icon's pictures in the packages are not as drawn"

# winget's manifests, against the rules of their schema, the setup and the profile.
/usr/bin/python3 tests/packaging/winget_test.py "$(dirname "$setup_file")/winget" "$setup_file" "$version" ||
    fail "winget's manifests do not describe the setup as they should"

python3 - "$web_file" build/web/site <<'PY'
import os, sys, zipfile
archive = zipfile.ZipFile(sys.argv[1])
site = sys.argv[2]
names = sorted(archive.namelist())
if names != sorted(os.listdir(site)):
    sys.exit("package check failed: the web archive holds %s, the site %s" % (names, sorted(os.listdir(site))))
for needed in ("index.html", "estrazia.js", "estrazia.wasm"):
    if needed not in names:
        sys.exit("package check failed: the web archive lacks " + needed)
for name in names:
    if archive.read(name) != open(os.path.join(site, name), "rb").read():
        sys.exit("package check failed: %s in the web archive differs from the site" % name)
if archive.read("estrazia.wasm")[:4] != b"\0asm":
    sys.exit("package check failed: estrazia.wasm is no WebAssembly module")
print("ok: the web archive holds the site's %d files" % len(names))
PY

sums_dir=$(dirname "$setup_file")
listed=$(awk '{ print $2 }' "$sums_dir/SHA256SUMS" | sort | tr '\n' ' ')
wanted=$(printf '%s\n' "$(basename "$zip_file")" "$(basename "$setup_file")" "$(basename "$msix_file")" \
    "$(basename "$deb_file")" "$(basename "$web_file")" | sort | tr '\n' ' ')
[ "$listed" = "$wanted" ] || fail "SHA256SUMS lists $listed, not $wanted"
(cd "$sums_dir" && sha256sum --check --quiet SHA256SUMS) || fail "a package does not match SHA256SUMS"
echo "ok: SHA256SUMS lists and matches $wanted"

[ "$(dpkg-deb -f "$deb_file" Package)" = estrazia ] || fail "the .deb is not named estrazia"
[ "$(dpkg-deb -f "$deb_file" Version)" = "$version" ] || fail "the .deb is not version $version"
depends=$(dpkg-deb -f "$deb_file" Depends)
for needed in libqt6widgets6 libqt6gui6 libqt6core6; do
    [[ "$depends" == *"$needed"* ]] || fail "the .deb does not depend on $needed: $depends"
done
echo "ok: $deb_file is estrazia $version, Depends: $depends"

dpkg -x "$deb_file" "$root"
# The desktop entry, the menu icons and the metainfo carry the application id.
app_id=$(dpkg-deb --fsys-tarfile "$deb_file" | tar -t | sed -n 's|^\./usr/share/metainfo/\(.*\)\.metainfo\.xml$|\1|p')
[ -n "$app_id" ] || fail "the .deb holds no AppStream metainfo"
metainfo=usr/share/metainfo/$app_id.metainfo.xml
desktop_entry=usr/share/applications/$app_id.desktop
for file in usr/libexec/estrazia/estrazia usr/libexec/estrazia/xico.ico "$desktop_entry" \
            "usr/share/icons/hicolor/32x32/apps/$app_id.png" "$metainfo"; do
    [ -f "$root/$file" ] || fail "the .deb lacks /$file"
done
[ -L "$root/usr/games/estrazia" ] && [ -x "$root/usr/games/estrazia" ] || fail "/usr/games/estrazia is no link to the program"
desktop-file-validate "$root/$desktop_entry" || fail "the desktop entry is not valid"
grep -qx 'Exec=/usr/games/estrazia' "$root/$desktop_entry" || fail "the desktop entry does not start /usr/games/estrazia"
# The metainfo on its own, then with the desktop entry it launches, as installed.
# Run again to show why, which fails again: the reason comes last.
appstreamcli validate --no-net "$root/$metainfo" >/dev/null || {
    appstreamcli validate --no-net "$root/$metainfo" || true; fail "the AppStream metainfo is not valid"; }
appstreamcli validate-tree --no-net "$root" >/dev/null || {
    appstreamcli validate-tree --no-net "$root" || true; fail "the AppStream metainfo does not fit the files beside it"; }
release="<release version=\"$version\""
[ -z "${SOURCE_DATE_EPOCH:-}" ] || release+=" date=\"$(date -u -d "@$SOURCE_DATE_EPOCH" +%F)\""
grep -qF "$release" "$root/$metainfo" || fail "the metainfo does not name the release $release/>"
echo "ok: the .deb installs the program, its icon, its menu icons, its desktop entry and its AppStream metainfo"
# The manual page, as man shows it: groff finds nothing to warn about.
man_warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man6/estrazia.6.gz" 2>&1 >/dev/null) ||
    fail "man cannot show the manual page"
[ -z "$man_warnings" ] || fail "man warns about the manual page: $man_warnings"
tests/packaging/lintian_test.sh "$deb_file" || fail "lintian finds errors or warnings in the .deb"

# The publisher's profile (PUBLISHER, as the packages were built), where each package's readers look.
python3 tests/packaging/publisher_test.py "$zip_file" "$setup_file" "$msix_file" "$deb_file" "$web_file" ||
    fail "a package does not carry the publisher's profile as it should"
# The one-line description and the long one, in every package that shows them,
# the setup's through the Start-menu shortcut it installed.
python3 tests/packaging/description_test.py "$zip_file" "$msix_file" "$deb_file" "$web_file" \
    "$(dirname "$setup_file")/winget" "$root/Estrazia.lnk" ||
    fail "a package does not say the descriptions of cmake/description.cmake"

# Starts the program, waits for its main window, presses END: the exit status.
start_and_end() {
    scripts/with-xvfb.sh python3 - "$1" <<'PY'
import subprocess, sys, time
title = " Vendral - Estrazia V1.0 - Aggiornamento Novembre 2008"
program = subprocess.Popen([sys.argv[1]], cwd="/", stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
window = []
for _ in range(300):
    window = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid), "--name",
                             "^%s$" % title], capture_output=True, text=True).stdout.split()
    if window or program.poll() is not None:
        break
    time.sleep(0.05)
if not window:
    program.kill()
    sys.exit("no main window")
time.sleep(0.5)
subprocess.run(["xdotool", "mousemove", "--window", window[0], "547", "191", "click", "1"])
sys.exit(program.wait(timeout=15))
PY
}

start_and_end "$root/usr/games/estrazia" || fail "the unpacked program did not start and end with status 0"
echo "ok: the program unpacked from the .deb starts and ends with status 0 on END"

if [ "$install" = --install ]; then
    apt-get install -y -qq "$(realpath "$deb_file")" >/dev/null
    start_and_end /usr/games/estrazia || fail "the installed estrazia did not start and end with status 0"
    apt-get remove -y -qq estrazia >/dev/null
    echo "ok: apt-get installs the .deb; /usr/games/estrazia starts and ends with status 0; removed again"
fi
