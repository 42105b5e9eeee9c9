#!/usr/bin/env bash
# Scans the benchmarks' two 110 MB dictionaries (see bench/words_list.sh: the
# English words repeated, then distinct lines) in the real window
# (offscreen) and with vortello-find --sort, and prints the ratios for each.
# Usage: bench/gui/window_bench.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
# The benchmarks are built only when asked for.
cmake -S . -B "$build" -DVORTELLO_BUILD_BENCH=ON > /dev/null
cmake --build "$build" --target bench_window vortello-find
for kind in repeated distinct; do
    dict=$(bench/words_list.sh "$kind")
    echo "== $kind lines: $dict"
    QT_QPA_PLATFORM=offscreen "$build/bin/bench_window" "$dict" "$build/bin/vortello-find" \
        abcdefghijklmnopqrstuvwxyz
done
