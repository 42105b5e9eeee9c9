#!/usr/bin/env bash
# Scans a 110 MB dictionary in the real window (offscreen) and with
# vortello-find --sort, and prints the ratios. Usage: bench/gui/window_bench.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
dict=${VORTELLO_BENCH_DICT:-/tmp/vortello-bench/words-110MB.txt}
if [ ! -s "$dict" ]; then
    mkdir -p "$(dirname "$dict")"
    lower=$(mktemp)
    grep -E '^[a-z]+$' /usr/share/dict/words > "$lower"
    : > "$dict"
    while [ "$(stat -c %s "$dict")" -lt $((110 * 1000 * 1000)) ]; do
        cat "$lower" >> "$dict"
    done
    rm -f "$lower"
fi
# The benchmarks are built only when asked for.
cmake -S . -B "$build" -DVORTELLO_BUILD_BENCH=ON > /dev/null
cmake --build "$build" --target bench_window vortello-find
QT_QPA_PLATFORM=offscreen "$build/bin/bench_window" "$dict" "$build/bin/vortello-find" abcdefghijklmnopqrstuvwxyz
