#!/usr/bin/env bash
# Sets up the machine, builds VORTELLO and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --desktop
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
exec build/bin/vortello "$@"
