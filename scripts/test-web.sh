#!/usr/bin/env bash
# The browser build's tests in each engine Debian ships, one engine after the
# other so that their timing checks never share the processor: Chromium
# (Blink), Firefox ESR (Gecko) and WebKitGTK (WebKit, Safari's engine), in a
# private Xvfb for WebKitGTK's window. The npm tools come pinned from
# tests/web/package-lock.json. ESTRAZIA_ENGINES=... runs only some engines.
set -euo pipefail
cd "$(dirname "$0")/.."

donation_port=47443
donation_url="https://localhost:$donation_port/estrazia/dona?da=estrazia"
# The port is fixed because the address is built into that site: whatever
# already listens there would fail Dona's tests minutes from now, so say so at once.
if (exec 3<>"/dev/tcp/127.0.0.1/$donation_port") 2>/dev/null; then
    echo "test-web: something already listens on 127.0.0.1:$donation_port, where the tests serve the donation page; stop it and run again" >&2
    exit 1
fi

make --no-print-directory web-site
# A second site whose "Dona" opens a page the tests serve themselves over HTTPS.
NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build/web-donation -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    "-DESTRAZIA_DONATION_URL=$donation_url" >/dev/null
NODE_PATH=/usr/share/nodejs cmake --build build/web-donation --target estrazia_worker >/dev/null
npm ci --prefix tests/web --no-audit --no-fund --loglevel=error

export ESTRAZIA_SITE="$PWD/build/web/site" ESTRAZIA_WASM_TESTS="$PWD/build/web/wasm-tests"
export ESTRAZIA_DONATION_SITE="$PWD/build/web-donation/site" ESTRAZIA_DONATION_URL="$donation_url"

# What the build wrote, and that a failing browser test never hangs, are checked once;
# everything a browser shows, in every engine.
node --test tests/web/site-build.test.mjs tests/web/runs/deadlines.test.mjs
mapfile -t in_browsers < <(ls tests/web/*.test.mjs | grep -v '/site-build\.test\.mjs$')
scripts/test-web-engines.sh "${in_browsers[@]}"
