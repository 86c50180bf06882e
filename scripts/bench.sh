#!/usr/bin/env bash
# Builds the three programs and what they are measured against, then measures
# them in a private Xvfb (Windows under a Wine prefix of its own) and prints
# one table. Takes about twenty-five minutes; the 25-cycle draws alone take 25 s each.
# BENCH_QUICK=1: one run of everything, idle over 2 s (to try the bench out).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh core windows linux bench web
make --no-print-directory windows linux web-site >/dev/null
npm ci --prefix tests/web --no-audit --no-fund --loglevel=error

echo "== building the yardsticks, the pacing probe and the generator benchmark"
# Afresh: CMake would keep a compiler it found before, of another flavour than the toolchain file's.
cmake --fresh -S . -B build/bench-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DESTRAZIA_TESTS=OFF -DESTRAZIA_BENCH=ON >/dev/null
cmake --build build/bench-windows --target minimal_win32 pace_probe >/dev/null
cmake -S . -B build/bench-linux -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DESTRAZIA_QT=ON -DESTRAZIA_TESTS=OFF -DESTRAZIA_BENCH=ON >/dev/null
cmake --build build/bench-linux --target minimal_qt generator_bench >/dev/null

export WINEPREFIX="$PWD/build/wineprefix-bench"
source scripts/wine-env.sh
runs=()
[ "${BENCH_QUICK:-0}" = 1 ] && runs=(--startup-runs 1 --pacing-runs 1 --idle-seconds 2)

# One engine after another, as the browser tests run them.
web_results=()
for engine in chromium firefox webkit; do
    echo "== measuring the browser build in $engine"
    ESTRAZIA_ENGINE=$engine scripts/with-xvfb.sh node bench/web_bench.mjs build/web/site "${runs[@]}" \
        >"build/bench-web-$engine.json"
    web_results+=("build/bench-web-$engine.json")
done

echo "== measuring (progress on stderr)"
scripts/with-xvfb.sh bash -c '
    wineserver -p  # one server throughout, so no run pays for starting it
    trap "wineserver -k 2>/dev/null || true" EXIT
    python3 bench/desktop_bench.py "$@"' bench \
    --windows-exe build/windows/estrazia.exe \
    --minimal-win32 build/bench-windows/bench/minimal_win32.exe \
    --pace-probe build/bench-windows/bench/pace_probe.exe \
    --linux-program build/linux/estrazia \
    --minimal-qt build/bench-linux/bench/minimal_qt \
    --generator-bench build/bench-linux/bench/generator_bench \
    --web-results "${web_results[@]}" \
    "${runs[@]}"
