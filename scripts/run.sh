#!/usr/bin/env bash
# Sets up the machine, builds VORTELLO, installs it for the current user into
# ~/.local (which registers the installation folder in the user's own
# settings) and starts the installed window program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --desktop
# Only what the installation holds: the programs, the tool the install runs
# to register the folder, the dictionaries, the help and the manual pages.
# The tests and benchmarks are scripts/test.sh's, which turns them on again
# in the same build folder.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DVORTELLO_BUILD_BENCH=OFF
cmake --build build
cmake --install build --prefix "$HOME/.local"
exec "$HOME/.local/bin/vortello"
