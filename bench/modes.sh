#!/usr/bin/env bash
# Times every single-word mode of vortello-find, alone and combined, and the
# word with every letter, against `wc -l` on the same dictionary in one run
# (see compare.sh), and prints the ratios, for each dictionary in turn.
#
#   bench/modes.sh [DICTIONARY...]
#
# Without DICTIONARY: the benchmarks' two 110 MB lists (see words_list.sh),
# the English words repeated and the one of distinct lines, which shows
# what the modes cost when no line comes back.
set -euo pipefail
here=$(dirname "$0")
if [ $# -gt 0 ]; then
    dicts=("$@")
else
    dicts=("$("$here/words_list.sh" repeated)" "$("$here/words_list.sh" distinct)")
fi
for dict in "${dicts[@]}"; do
    echo "== $dict"
    "$here/compare.sh" "$dict" \
        listen \
        abcdefghijklmnopqrstuvwxyz \
        "--sort abcdefghijklmnopqrstuvwxyz" \
        "--blanks 1 listen" \
        "--blanks 2 listen" \
        "--min 4 listen" \
        "--max 5 listen" \
        "--exact listen" \
        "--pattern ?i* listen" \
        "--chars listen" \
        "--ignore-case listen" \
        "--chars --ignore-case listen" \
        "--sort=length listen" \
        "--blanks 2 --min 4 --pattern *ing string" \
        "--blanks 1 --chars --ignore-case listen"
done
