#!/usr/bin/env bash
# The browser build's tests in each engine Debian ships, one engine after the
# other: Chromium (Blink), Firefox ESR (Gecko) and WebKitGTK (WebKit, Safari's
# engine), in a private Xvfb for WebKitGTK's window. The npm tools come pinned
# from tests/web/package-lock.json. ESTRAZIA_ENGINES=... runs only some engines.
# "Dona" opens a page the tests serve themselves over HTTPS on a fixed port of
# the loopback address, built into a second site: ESTRAZIA_DONATION_PORT
# (47443 by default) chooses it, so that runs with different ports can share
# the machine. The steps apart, as make test runs them side by side:
#   scripts/test-web.sh build PORT...  the site, a donation site for each port, the npm tools
#   scripts/test-web.sh checks         what the build wrote, and that a failing browser test never hangs
#   scripts/test-web.sh engines        the browser tests, on what is built
# Usage: scripts/test-web.sh   (all three steps)
set -euo pipefail
cd "$(dirname "$0")/.."

port=${ESTRAZIA_DONATION_PORT:-47443}

donation_url() { echo "https://localhost:$1/estrazia/dona?da=estrazia"; }
donation_build() { echo "build/web-donation-$1"; }

build() {
    make --no-print-directory web-site
    local each
    for each in "$@"; do
        NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B "$(donation_build "$each")" -G Ninja \
            -DCMAKE_BUILD_TYPE=MinSizeRel "-DESTRAZIA_DONATION_URL=$(donation_url "$each")" >/dev/null
        NODE_PATH=/usr/share/nodejs cmake --build "$(donation_build "$each")" --target estrazia_worker >/dev/null
    done
    npm ci --prefix tests/web --no-audit --no-fund --loglevel=error
}

export ESTRAZIA_SITE="$PWD/build/web/site" ESTRAZIA_WASM_TESTS="$PWD/build/web/wasm-tests"
export ESTRAZIA_DONATION_SITE="$PWD/$(donation_build "$port")/site" ESTRAZIA_DONATION_URL="$(donation_url "$port")"

checks() {
    node --test tests/web/site-build.test.mjs tests/web/runs/deadlines.test.mjs
}

# The port is fixed because the address is built into that site: whatever
# already listens there would fail Dona's tests minutes from now, so say so at once.
port_free() {
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        echo "test-web: something already listens on 127.0.0.1:$port, where the tests serve the donation page; stop it and run again" >&2
        exit 1
    fi
}

engines() {
    port_free
    local in_browsers
    mapfile -t in_browsers < <(ls tests/web/*.test.mjs | grep -v '/site-build\.test\.mjs$')
    scripts/test-web-engines.sh "${in_browsers[@]}"
}

case ${1:-all} in
    build) shift; build "$@" ;;
    checks) checks ;;
    engines) engines ;;
    all) port_free; build "$port"; checks; engines ;;
    *) echo "usage: $0 [build PORT... | checks | engines]" >&2; exit 2 ;;
esac
