#!/usr/bin/env bash
# The project's one way of writing code (CONTRIBUTING.md): every C++ file as
# clang-format writes it, and the naming rules of .clang-tidy over the
# program's own sources, on the compile commands of the stage 10 build.
set -euo pipefail
build=${VORTELLO_BUILD_DIR:-build}
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
echo "formatting: every C++ file as clang-format writes it"
run-clang-tidy -p "$build" -quiet -j "$(nproc)" "^$(pwd)/(src|cli)/.*\.cpp$" >"$build/clang-tidy.log" 2>&1 || {
    grep -E "error:|warning:" "$build/clang-tidy.log" || cat "$build/clang-tidy.log"
    echo "naming: see above"
    exit 1
}
# Code that Highway compiles once per vector unit is included again from
# Highway's own header, which makes clang-tidy take it for a system header
# and stay silent about it; -system-headers lets the header filter decide.
git ls-files 'src/*.cpp' 'cli/*.cpp' | xargs grep -l HWY_TARGET_INCLUDE | while read -r file; do
    clang-tidy -p "$build" --quiet -system-headers "$file" >>"$build/clang-tidy.log" 2>&1 || {
        grep -E "error:|warning:" "$build/clang-tidy.log" || cat "$build/clang-tidy.log"
        echo "naming: see above ($file, per vector unit)"
        exit 1
    }
done
echo "naming: src/ and cli/ follow .clang-tidy"
