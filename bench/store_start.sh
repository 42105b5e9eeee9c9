#!/usr/bin/env bash
# Times the start of the window with a settings store of about 2 MiB (the
# largest the program reads: some 75,000 values) and with a store of two
# values, and prints the processor time each start took. The window idles
# once it is up, so the time it has used after a few seconds is its start.
#
#   bench/store_start.sh [RUNS]
#
# VORTELLO names the program (default: build/bin/vortello), which runs on
# the offscreen platform with the folders of a temporary home. RUNS (default
# 3) starts of each; the least time is printed.
set -euo pipefail
runs=${1:-3}
program=${VORTELLO:-$(dirname "$0")/../build/bin/vortello}
[ -x "$program" ] || { echo "$0: no program at $program (build it, or set VORTELLO)" >&2; exit 2; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

store() { # folder, number of extra values
    mkdir -p "$1/Zembrava"
    {
        printf 'Windows Registry Editor Version 5.00\n\n'
        printf '[HKEY_CURRENT_USER\\Software\\Zembrava\\VORTELLO]\n'
        printf '"DefaultLangID"=dword:00000001\n"SearchOptionsShown"=dword:00000001\n'
        awk -v n="$2" 'BEGIN { for (i = 0; i < n; ++i) printf "\"Value%05d\"=dword:%08x\n", i, i }'
    } > "$1/Zembrava/VORTELLO.reg"
}
store "$home/large" 74000
store "$home/small" 0

# Seconds of processor time of the least of $runs starts with the store in $1.
least() {
    local best="" pid t
    for ((i = 0; i < runs; ++i)); do
        env HOME="$home" XDG_CONFIG_HOME="$1" XDG_CONFIG_DIRS="$home/none" \
            QT_QPA_PLATFORM=offscreen "$program" 2> /dev/null &
        pid=$!
        sleep 5
        t=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
        kill "$pid"
        wait "$pid" 2> /dev/null || true
        if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    done
    awk -v ticks="$best" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", ticks / hz }'
}

printf "%-40s %6s s\n" "store of $(stat -c %s "$home/large/Zembrava/VORTELLO.reg") bytes" "$(least "$home/large")"
printf "%-40s %6s s\n" "store of two values" "$(least "$home/small")"
