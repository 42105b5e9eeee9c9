#!/usr/bin/env bash
# The tests that run threads, built with ThreadSanitizer: the split scan, the
# window's searches on threads with Stop, the finder's split scan (with
# scores printed while the parts are tested) and the window's searches that
# end while a scan runs. Any report fails the stage. Only the targets these
# tests need are built.
set -euo pipefail
build=build-tsan
# Tests are not listed after each link: listing them runs the instrumented
# program, slowly, under the build's short timeout.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORTELLO_SANITIZE=thread \
    -DVORTELLO_BUILD_BENCH=OFF -DVORTELLO_WARNINGS_AS_ERRORS=ON \
    -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST
cmake --build "$build" --target search_tests vortello-find SearchOptionsTest ExitDuringScanTest

# A report ends the program at once with status 66; the finders the tests
# start inherit the options, so a report there fails its test too. The
# window's tests start the finder from a process with threads (QProcess),
# whose child only calls exec: ThreadSanitizer would end it all the same.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 die_after_fork=0 suppressions=$PWD/tests/tsan.supp"

# ThreadSanitizer needs its fixed memory layout: with more than 28 bits of
# mmap randomization (newer kernels' default) it fails at start with
# "unexpected memory mapping". Such a machine runs the tests without address
# randomization (inherited by the programs they start).
run=()
if [ "$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 0)" -gt 28 ]; then
    run=(setarch "$(uname -m)" -R)
fi

# Folders of their own, never the machine's settings; the programs are run
# directly, since listing the tests for ctest runs them instrumented too.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config" "$home/tmp"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_CONFIG_DIRS=$home/config TMPDIR=$home/tmp
export QT_QPA_PLATFORM=offscreen
"${run[@]}" "$build/bin/search_tests" \
    --gtest_filter='ParallelScanTest.*:OptionsSearchTest.*:FinderTest.SplitScan*:FinderTest.ScoresOfASplitScan*:WordModesTest.ScanWith*'
for test in SearchOptionsTest ExitDuringScanTest; do
    "${run[@]}" "$build/bin/$test"
done
echo "ThreadSanitizer: no reports"
