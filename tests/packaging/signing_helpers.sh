# The signing tests' common ground, sourced from the repository's top folder:
# a private work folder, dist/ put back as it was, PASS and FAIL lines, packing
# with chosen signing settings, a setup checked and its programs taken out
# under Wine. A test may define clean_up_test, run first when it ends.

work=$(mktemp -d)
kept=""
clean_up() {
    ! declare -F clean_up_test >/dev/null || clean_up_test
    if [ -d "$work/wineprefix" ]; then
        WINEPREFIX="$work/wineprefix" wineserver -k 2>/dev/null || true
        WINEPREFIX="$work/wineprefix" wineserver -w 2>/dev/null || true
    fi
    if [ -n "$kept" ]; then
        rm -rf dist
        mv "$kept" dist
    fi
    rm -rf "$work"
}
trap clean_up EXIT
[ ! -d dist ] || { kept="$work/kept-dist"; mv dist "$kept"; }

failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

version=$(sed -n 's/^project(estrazia VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
source packaging/names.sh
zip_name=$zip_file
setup_name=$setup_file

# osslsigncode as package.sh finds it on PATH, noting each command line first.
mkdir -p "$work/shim"
cat >"$work/shim/osslsigncode" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$work/osslsigncode-command-lines"
exec "$(command -v osslsigncode)" "\$@"
EOF
chmod +x "$work/shim/osslsigncode"

# package_with [--checked] NAME [VARIABLE=VALUE...]: packaging/package.sh --no-check
# with only these signing settings, its output in $work/NAME.log, its temporary
# files in $work/NAME.tmp; answers with package.sh's status. --checked packs as
# a publisher does, `make package` with every package check, and with standard
# input closed, so that anything that asks for a PIN fails at once.
package_with() {
    local command=(packaging/package.sh --no-check)
    if [ "$1" = --checked ]; then
        command=(make --no-print-directory package)
        shift
    fi
    local name=$1
    shift
    mkdir -p "$work/$name.tmp"
    # Exported by the shell itself, so that not even the test puts a password or PIN on a command line.
    (
        unset "${!SIGN_@}"
        [ $# -eq 0 ] || export "$@"
        export TMPDIR="$work/$name.tmp" PATH="$work/shim:$PATH"
        "${command[@]}" <&-
    ) >"$work/$name.log" 2>&1
}

# pack [--checked] NAME [VARIABLE=VALUE...]: package_with, which must succeed; its dist/ kept as $work/NAME.
pack() {
    local name=$1
    [ "$name" != --checked ] || name=$2
    if ! package_with "$@"; then
        tail -n 20 "$work/$name.log"
        echo "FAIL: the $name build did not pack"
        exit 1
    fi
    mv dist "$work/$name"
}

# unpack_program BUILD: the zip's estrazia.exe as $work/BUILD-zip/estrazia.exe.
unpack_program() { unzip -q -d "$work/$1-zip" "$work/$1/$zip_name" estrazia.exe; }

# In a fresh Wine prefix of the test's own.
use_wine() {
    export WINEPREFIX="$work/wineprefix" WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
    source scripts/wine-env.sh
}

# setup_works BUILD: the whole check of that build's setup under Wine: install, start, upgrade, uninstall.
setup_works() {
    if scripts/with-xvfb.sh python3 tests/packaging/setup_test.py "$work/$1/$setup_name" \
            "$work/$1/$zip_name" "$version" >"$work/setup_test-$1.log" 2>&1; then
        pass "the $1 setup installs, starts the program, upgrades and uninstalls under Wine"
    else
        cat "$work/setup_test-$1.log"
        fail "the $1 setup did not install, start, upgrade or uninstall as it should"
    fi
}

# take_uninstaller BUILD: the uninstaller that build's setup installs, as $work/BUILD-uninstaller.exe.
# The setup runs to its end with an open standard input (closed, Wine's client
# takes descriptor 0 for its socket) once the prefix's server of the step before
# has ended; its status is said, and with a failure what Wine said (its errors on).
take_uninstaller() {
    local folder='C:\estrazia-'$1 log="$work/take_uninstaller-$1.log" status=0 started=$SECONDS
    wineserver -w
    WINEDEBUG=-all,err+all scripts/with-xvfb.sh wine "$work/$1/$setup_name" /S "/D=$folder" \
        </dev/null >"$log" 2>&1 || status=$?
    echo "the $1 setup /S /D=$folder ended with status $status in $((SECONDS - started)) s"
    if [ "$status" -eq 0 ] && cp "$WINEPREFIX/drive_c/estrazia-$1/disinstalla.exe" "$work/$1-uninstaller.exe"; then
        return 0
    fi
    sed 's/^/  wine: /' "$log"
    ls -la "$WINEPREFIX/drive_c/estrazia-$1" 2>&1 | sed 's/^/  /'
    fail "the $1 setup installed no uninstaller in $folder (status $status)"
}
