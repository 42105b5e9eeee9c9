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
#
# The searches run in the C locale, where letters are bytes, except those
# that name a UTF-8 locale (letters as characters, the default there). After
# the times against `wc -l`, it prints the ratios the modes are held to: the
# default in a UTF-8 locale against --bytes (at most 1.25), and --sort=score
# with an alphabet against --sort=length without one (at most 1.5); an
# alphabet search is held to 1.5 times `wc -l`, and the commonness options
# to 1.1 times the same search without them (a list without a .common file
# beside it gets a copy of Dict_eng.common from beside the program).
set -euo pipefail
export LC_ALL=C
here=$(dirname "$0")
all=abcdefghijklmnopqrstuvwxyz
utf8="LC_ALL=C.UTF-8"
times=$(mktemp)
trap 'rm -f "$times"' EXIT
if [ $# -gt 0 ]; then
    dicts=("$@")
else
    dicts=("$("$here/words_list.sh" repeated)" "$("$here/words_list.sh" distinct)")
fi
find=${VORTELLO_FIND:-$here/../build/bin/vortello-find}
for dict in "${dicts[@]}"; do
    echo "== $dict"
    common=${dict%.*}.common
    [ -e "$common" ] || cp "$(dirname "$find")/Dict_eng.common" "$common"
    VORTELLO_BENCH_TIMES=$times "$here/compare.sh" "$dict" \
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
        "--blanks 1 --chars --ignore-case listen" \
        "--sort=length $all" \
        "--alphabet English listen" \
        "--alphabet English $all" \
        "--alphabet English --sort=score listen" \
        "--alphabet English --sort=score $all" \
        "--alphabet Español --blanks 1 perro" \
        "$utf8 listen" \
        "$utf8 --bytes listen" \
        "$utf8 $all" \
        "$utf8 --bytes $all" \
        "$utf8 --sort $all" \
        "$utf8 --bytes --sort $all" \
        "--common 95 listen" \
        "--common 95 $all" \
        "--sort=common $all"
    # One search's time over another's, from compare.sh's times.
    ratio() {
        awk -F'\t' -v a="$1" -v b="$2" -v most="$3" '
            $2 == a { ta = $1 }
            $2 == b { tb = $1 }
            END { printf "%-40s / %-32s %5.2f (at most %s)\n", a, b, ta / tb, most }' "$times"
    }
    echo "-- ratios"
    ratio "$utf8 listen" "$utf8 --bytes listen" 1.25
    ratio "$utf8 $all" "$utf8 --bytes $all" 1.25
    ratio "$utf8 --sort $all" "$utf8 --bytes --sort $all" 1.25
    ratio "--alphabet English --sort=score listen" "--sort=length listen" 1.5
    ratio "--alphabet English --sort=score $all" "--sort=length $all" 1.5
    ratio "--common 95 listen" "listen" 1.1
    ratio "--common 95 $all" "$all" 1.1
    ratio "--sort=common $all" "--sort=length $all" 1.1
done
