#!/usr/bin/env bash
# Times vortello-find against `wc -l` on the same dictionary, in one run, and
# prints how many times as long each search takes as counting the lines.
#
#   bench/compare.sh DICTIONARY WORD...
#   bench/compare.sh DICTIONARY "--blanks 2 --min 4 --pattern *ing string" ...
#
# An argument with spaces is the finder's options and word, split at the
# spaces (never expanded as file names); leading NAME=VALUE parts of it are
# the finder's environment ("LC_ALL=C.UTF-8 listen"), set through env(1).
# VORTELLO_FIND names the program (default: build/bin/vortello-find). The
# dictionary is read once first so that every command finds it in the page
# cache. Compares the fastest of many runs of each (hyperfine when
# installed, else a loop of its own). VORTELLO_BENCH_TIMES names a file
# that gets, for each argument, its seconds, a tab and the argument, for a
# caller that compares two searches with each other (see modes.sh).
set -euo pipefail
if [ $# -lt 2 ]; then
    echo "usage: $0 DICTIONARY WORD..." >&2
    exit 2
fi
dict=$1
shift
find=${VORTELLO_FIND:-$(dirname "$0")/../build/bin/vortello-find}
[ -x "$find" ] || { echo "$0: no program at $find (build it, or set VORTELLO_FIND)" >&2; exit 2; }
[ -r "$dict" ] || { echo "$0: cannot read $dict" >&2; exit 2; }
cat "$dict" > /dev/null
times=${VORTELLO_BENCH_TIMES:-/dev/null}
: > "$times"

# The command of one argument: env(1) first when it sets variables.
command_of() {
    local args
    read -r -a args <<< "$1"
    if [[ ${args[0]} =~ ^[A-Za-z_][A-Za-z0-9_]*= ]]; then
        local assigns=()
        while [[ ${#args[@]} -gt 0 && ${args[0]} =~ ^[A-Za-z_][A-Za-z0-9_]*= ]]; do
            assigns+=("${args[0]}")
            args=("${args[@]:1}")
        done
        printf '%s\0' env "${assigns[@]}" "$find" "${args[@]}" "$dict"
    else
        printf '%s\0' "$find" "${args[@]}" "$dict"
    fi
}

# Seconds of the fastest of several runs of a command, output discarded.
best_of() {
    local best="" start end t
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        start=$(date +%s%N)
        "$@" > /dev/null || [ $? -eq 1 ]
        end=$(date +%s%N)
        t=$((end - start))
        if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    done
    awk -v ns="$best" 'BEGIN { printf "%.4f", ns / 1e9 }'
}

if command -v hyperfine > /dev/null; then
    csv=$(mktemp)
    trap 'rm -f "$csv"' EXIT
    commands=("wc -l '$dict'")
    for w in "$@"; do
        mapfile -d '' -t args < <(command_of "$w")
        commands+=("$(printf '%q ' "${args[@]}")")
    done
    hyperfine -N --warmup 3 --min-runs 20 -i --style none --export-csv "$csv" "${commands[@]}" > /dev/null
    # Columns: command,mean,stddev,median,user,system,min,max. The fastest
    # run is the one other programs on the machine disturbed least.
    printf '%s\n' "$@" | awk -F, -v csv="$csv" -v times="$times" '{ w[NR] = $0 }
        END {
            while ((getline line < csv) > 0) {
                split(line, f, ",")
                if (++n == 2) { base = f[7]; printf "%-50s %9.4f s\n", "wc -l", base }
                else if (n > 2) {
                    printf "%-50s %9.4f s  %5.2f x wc -l\n", "vortello-find " w[n - 2], f[7], f[7] / base
                    printf "%.4f\t%s\n", f[7], w[n - 2] >> times
                }
            }
        }'
else
    base=$(best_of wc -l "$dict")
    printf "%-50s %9.4f s\n" "wc -l" "$base"
    for w in "$@"; do
        mapfile -d '' -t args < <(command_of "$w")
        t=$(best_of "${args[@]}")
        printf '%s\t%s\n' "$t" "$w" >> "$times"
        awk -v w="vortello-find $w" -v t="$t" -v b="$base" \
            'BEGIN { printf "%-50s %9.4f s  %5.2f x wc -l\n", w, t, t / b }'
    done
fi
