#!/usr/bin/env bash
# Makes the benchmarks' 110 MB dictionary when it is missing (the lowercase
# words of /usr/share/dict/words, repeated; about 11.9 million lines) and
# prints its path: VORTELLO_BENCH_DICT, else a file under /tmp.
set -euo pipefail
dict=${VORTELLO_BENCH_DICT:-/tmp/vortello-bench/words-110MB.txt}
if [ ! -s "$dict" ]; then
    mkdir -p "$(dirname "$dict")"
    lower=$(mktemp)
    grep -E '^[a-z]+$' /usr/share/dict/words > "$lower"
    : > "$dict.part"
    while [ "$(stat -c %s "$dict.part")" -lt $((110 * 1000 * 1000)) ]; do
        cat "$lower" >> "$dict.part"
    done
    rm -f "$lower"
    mv "$dict.part" "$dict"
fi
echo "$dict"
