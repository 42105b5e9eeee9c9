#!/usr/bin/env bash
# Sets up the machine, then runs every test stage in tests/stages in order:
# the build with its unit and window tests, the sanitizer builds (address and
# undefined behaviour; threads), the fuzzers, printing through a real spooler
# and the Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
for stage in tests/stages/*.sh; do
    echo "==== ${stage}"
    bash "$stage"
done
echo "==== all test stages passed"
