#!/usr/bin/env bash
# Times every single-word mode of vortello-find, alone and combined, and the
# word with every letter, against `wc -l` on the same dictionary in one run
# (see compare.sh), and prints the ratios.
#
#   bench/modes.sh [DICTIONARY]
#
# DICTIONARY defaults to the benchmarks' 110 MB list (see words_list.sh).
set -euo pipefail
here=$(dirname "$0")
dict=${1:-$("$here/words_list.sh")}
exec "$here/compare.sh" "$dict" \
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
