#!/usr/bin/env bash
# The browser build's tests, in Debian's headless Chromium: the npm tools they
# use come pinned from tests/web/package-lock.json.
set -euo pipefail
cd "$(dirname "$0")/.."

make --no-print-directory web-site
npm ci --prefix tests/web --no-audit --no-fund --loglevel=error
ESTRAZIA_SITE="$PWD/build/web/site" ESTRAZIA_WASM_TESTS="$PWD/build/web/wasm-tests" \
    node --test tests/web/
