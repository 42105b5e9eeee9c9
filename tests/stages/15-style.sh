#!/usr/bin/env bash
# The project's one way of writing code (CONTRIBUTING.md): every C++ file as
# clang-format writes it, and the naming rules and braces of .clang-tidy over
# every C++ file of the project (tests/ and bench/ add what their frameworks
# need in their own .clang-tidy), on the compile commands of the stage 10
# build.
set -euo pipefail
build=${VORTELLO_BUILD_DIR:-build}
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
echo "formatting: every C++ file as clang-format writes it"
log="$build/clang-tidy.log"
: >"$log"
failed() {
    grep -E "error:|warning:" "$log" || cat "$log"
    echo "style: see above ($1)"
    exit 1
}
run-clang-tidy -p "$build" -quiet -j "$(nproc)" "^$(pwd)/(src|cli|tests|bench)/.*\.cpp$" >>"$log" 2>&1 ||
    failed "src/, cli/, tests/, bench/"
# The fuzzers build only with clang and -DVORTELLO_FUZZ=ON, so the stage 10
# build has no compile commands for them: a configured (not built) fuzzing
# build gives them.
fuzz="$build/fuzz-commands"
cmake -S . -B "$fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DVORTELLO_FUZZ=ON -DVORTELLO_BUILD_GUI=OFF -DBUILD_TESTING=OFF -DVORTELLO_BUILD_BENCH=OFF >/dev/null
run-clang-tidy -p "$fuzz" -quiet -j "$(nproc)" "^$(pwd)/fuzz/.*\.cpp$" >>"$log" 2>&1 || failed "fuzz/"
# Code that Highway compiles once per vector unit is included again from
# Highway's own header, which makes clang-tidy take it for a system header
# and stay silent about it; -system-headers lets the header filter decide.
for file in $(git ls-files '*.cpp' | xargs grep -l HWY_TARGET_INCLUDE); do
    clang-tidy -p "$build" --quiet -system-headers "$file" >>"$log" 2>&1 ||
        failed "$file, per vector unit"
done
# TEST(Suite, Name) declares no class of ours, so clang-tidy never sees the
# suite's name: it ends in Test like every fixture.
if git ls-files 'tests/*.cpp' 'bench/*.cpp' 'fuzz/*.cpp' |
    xargs grep -nE '^(TYPED_)?TEST(_F|_P)?\(' | grep -vE '\(\s*[A-Za-z0-9]+Test,'; then
    echo "naming: a GoogleTest suite above does not end in Test"
    exit 1
fi
echo "naming and braces: src/, cli/, tests/, bench/ and fuzz/ follow .clang-tidy"
