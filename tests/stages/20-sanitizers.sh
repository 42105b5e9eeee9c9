#!/usr/bin/env bash
# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
build=build-asan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORTELLO_SANITIZE=ON -DVORTELLO_BUILD_BENCH=OFF
cmake --build "$build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Qt's own libraries are not instrumented; leaks reported from inside them are theirs.
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure
