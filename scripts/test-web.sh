#!/usr/bin/env bash
# The browser build's tests in each engine Debian ships, one engine after the
# other: Chromium (Blink), Firefox ESR (Gecko) and WebKitGTK (WebKit, Safari's
# engine), in a private Xvfb for WebKitGTK's window. The npm tools come pinned
# from tests/web/package-lock.json. ESTRAZIA_ENGINES=... runs only some engines.
# "Dona" opens a page the tests serve themselves over HTTPS on a fixed port of
# the loopback address, built into a second site. The steps apart, as make
# test runs them beside other stages:
#   scripts/test-web.sh build     the site, the donation site, the npm tools
#   scripts/test-web.sh checks    what the build wrote, and that a failing browser test never hangs
#   scripts/test-web.sh engines [draws | pages]
#                                 the browser tests, on what is built: all, or
#                                 only the files that time draws, or only the others
# Usage: scripts/test-web.sh   (all three steps)
set -euo pipefail
cd "$(dirname "$0")/.."

port=47443
donation_url="https://localhost:$port/estrazia/dona?da=estrazia"

build() {
    make --no-print-directory web-site
    # A second site whose "Dona" opens a page the tests serve themselves over HTTPS.
    NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build/web-donation -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
        "-DESTRAZIA_DONATION_URL=$donation_url" >/dev/null
    NODE_PATH=/usr/share/nodejs cmake --build build/web-donation --target estrazia_worker >/dev/null
    npm ci --prefix tests/web --no-audit --no-fund --loglevel=error
}

export ESTRAZIA_SITE="$PWD/build/web/site" ESTRAZIA_WASM_TESTS="$PWD/build/web/wasm-tests"
export ESTRAZIA_DONATION_SITE="$PWD/build/web-donation/site" ESTRAZIA_DONATION_URL="$donation_url"

checks() {
    node --test tests/web/site-build.test.mjs
    # Its runs with an engine that refuses never get as far as the donation page,
    # but would serve it: on a port apart from the one the engines' Dona test uses.
    ESTRAZIA_DONATION_URL="https://localhost:$((port + 1))/estrazia/dona?da=estrazia" \
        node --test tests/web/runs/deadlines.test.mjs
}

# The port is fixed because the address is built into that site: whatever
# already listens there would fail Dona's tests minutes from now, so say so at once.
port_free() {
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        echo "test-web: something already listens on 127.0.0.1:$port, where the tests serve the donation page; stop it and run again" >&2
        exit 1
    fi
}

# The files that time draws (their beat, their pauses) are those that wait for
# a draw's end; make test runs them where nothing else times its like.
engines() {
    local in_browsers drawing
    mapfile -t in_browsers < <(ls tests/web/*.test.mjs | grep -v '/site-build\.test\.mjs$')
    mapfile -t drawing < <(grep -l -e checkDraws -e waitForDrawsEnd "${in_browsers[@]}")
    case ${1:-all} in
        draws) in_browsers=("${drawing[@]}") ;;
        pages) mapfile -t in_browsers < <(printf '%s\n' "${in_browsers[@]}" | grep -vxF -f <(printf '%s\n' "${drawing[@]}")) ;;
        all) ;;
        *) echo "usage: $0 engines [draws | pages]" >&2; exit 2 ;;
    esac
    # Only the Dona test serves on the fixed port, and it waits for a draw.
    [ "${1:-all}" = pages ] || port_free
    scripts/test-web-engines.sh "${in_browsers[@]}"
}

case ${1:-all} in
    build) build ;;
    checks) checks ;;
    engines) engines "${2:-all}" ;;
    all) port_free; build; checks; engines ;;
    *) echo "usage: $0 [build | checks | engines [draws | pages]]" >&2; exit 2 ;;
esac
