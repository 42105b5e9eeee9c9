#!/usr/bin/env bash
# Scans a 110 MB dictionary in the real window (offscreen) and with
# vortello-find --sort, and prints the ratios. Usage: bench/gui/window_bench.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
dict=$(bench/words_list.sh)
# The benchmarks are built only when asked for.
cmake -S . -B "$build" -DVORTELLO_BUILD_BENCH=ON > /dev/null
cmake --build "$build" --target bench_window vortello-find
QT_QPA_PLATFORM=offscreen "$build/bin/bench_window" "$dict" "$build/bin/vortello-find" abcdefghijklmnopqrstuvwxyz
