#!/usr/bin/env bash
# Times the start of vortello-find on an empty dictionary, with and without
# the Highway start-up override (src/app/HighwayStartUp.cpp), and prints the
# fastest run of each and what the override saves. A saving near zero means
# a change of Highway or of the build flags undid the override, or made it
# needless (a Highway whose initializer no longer measures).
#
#   bench/start_up.sh [RUNS]
#
# VORTELLO_FIND names the program (default: build/bin/vortello-find). RUNS
# (default 200) runs of each; the fastest is the one other programs on the
# machine disturbed least (hyperfine when installed, else a loop of its own).
set -euo pipefail
runs=${1:-200}
find=${VORTELLO_FIND:-$(dirname "$0")/../build/bin/vortello-find}
[ -x "$find" ] || { echo "$0: no program at $find (build it, or set VORTELLO_FIND)" >&2; exit 2; }
command=("$find" --count zzzzzz /dev/null)

# Milliseconds of the fastest of $runs runs of the command, with the
# override (fastest with) or without it (fastest without).
fastest() {
    if [ "$1" = without ]; then
        export VORTELLO_HIGHWAY_TIMER=1
    else
        unset VORTELLO_HIGHWAY_TIMER
    fi
    if command -v hyperfine > /dev/null; then
        local csv
        csv=$(mktemp)
        hyperfine -N --warmup 10 --runs "$runs" -i --style none --export-csv "$csv" \
            "$(printf '%q ' "${command[@]}")" > /dev/null
        # Columns: command,mean,stddev,median,user,system,min,max.
        awk -F, 'NR == 2 { printf "%.2f", $7 * 1000 }' "$csv"
        rm -f "$csv"
        return
    fi
    local best="" start end t
    for ((i = 0; i < runs; ++i)); do
        start=${EPOCHREALTIME/./}
        "${command[@]}" > /dev/null
        end=${EPOCHREALTIME/./}
        t=$((end - start))
        if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    done
    awk -v us="$best" 'BEGIN { printf "%.2f", us / 1000 }'
}

# Interleaved, so that a busy spell of the machine hits both alike.
with=$(fastest with)
without=$(fastest without)
with=$(awk -v a="$with" -v b="$(fastest with)" 'BEGIN { print (a < b ? a : b) }')
without=$(awk -v a="$without" -v b="$(fastest without)" 'BEGIN { print (a < b ? a : b) }')
printf "%-40s %7.2f ms\n" "with the override" "$with"
printf "%-40s %7.2f ms\n" "without it (VORTELLO_HIGHWAY_TIMER=1)" "$without"
awk -v a="$with" -v b="$without" 'BEGIN { printf "%-40s %7.2f ms\n", "saved per start", b - a }'
