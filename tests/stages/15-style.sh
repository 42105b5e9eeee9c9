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
echo "naming: src/ and cli/ follow .clang-tidy"
