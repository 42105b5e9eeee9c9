#!/usr/bin/env bash
# Release build of everything, the benchmarks included, then every test
# through ctest.
set -euo pipefail
build=${VORTELLO_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORTELLO_BUILD_BENCH=ON
cmake --build "$build"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure
