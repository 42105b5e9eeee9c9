#!/usr/bin/env bash
# Release build of everything, the benchmarks included, with warnings as
# errors; then every test through ctest, and the scanner's tests once more on
# its plain code.
set -euo pipefail
build=${VORTELLO_BUILD_DIR:-build}
# The tests are turned on by name: scripts/run.sh builds the same folder
# without them.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
    -DVORTELLO_BUILD_BENCH=ON -DVORTELLO_WARNINGS_AS_ERRORS=ON
cmake --build "$build"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure
# The scanner's tests again on its plain code, as VORTELLO_PLAIN_SCAN=1 makes
# every machine run it: the reference must pass them by itself, whatever
# vector unit this machine has.
VORTELLO_PLAIN_SCAN=1 ctest --test-dir "$build" --output-on-failure --no-tests=error \
    -R '(BlockClassify|Scanner|LineCount|RandomDictionary|LineRules|Report|SearchWords|Finder|ParallelScan)Test\.'
