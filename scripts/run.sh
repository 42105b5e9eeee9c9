#!/usr/bin/env bash
# Sets up the machine, builds VORTELLO, installs it for the current user into
# ~/.local (which registers the installation folder in the user's own
# settings) and starts the installed window program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --desktop
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
cmake --install build --prefix "$HOME/.local"
exec "$HOME/.local/bin/vortello"
