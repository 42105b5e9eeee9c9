#!/usr/bin/env bash
# Makes one of the benchmarks' two 110 MB dictionaries when it is missing and
# prints its path. Both come from Debian's English word list by name (package
# wamerican), never from /usr/share/dict/words, which points at whatever list
# the system chose last, so that figures from two machines compare.
#
#   bench/words_list.sh [repeated|distinct]
#
# repeated (the default): the list's lowercase words over and over, about
#   11.9 million lines; VORTELLO_BENCH_DICT, else a file under /tmp.
# distinct: as many bytes of lines that all differ (about 10.9 million): 3
#   to 12 letters drawn at random, the first half taken from one of the
#   list's lowercase words, the rest from another one (shorter when a word
#   is), in an order of their own, the same on every machine;
#   VORTELLO_BENCH_DISTINCT_DICT, else a file under /tmp. Repeated lines
#   reward tricks for repeats (counting identical hits instead of sorting
#   them); this list shows what the modes cost without them.
set -euo pipefail
export LC_ALL=C
kind=${1:-repeated}
words=/usr/share/dict/american-english
size=$((110 * 1000 * 1000))
case $kind in
repeated) dict=${VORTELLO_BENCH_DICT:-/tmp/vortello-bench/words-110MB.txt} ;;
distinct) dict=${VORTELLO_BENCH_DISTINCT_DICT:-/tmp/vortello-bench/distinct-110MB.txt} ;;
*)
    echo "usage: $0 [repeated|distinct]" >&2
    exit 2
    ;;
esac
[ -r "$words" ] || { echo "$0: $words is missing (install wamerican)" >&2; exit 2; }
if [ ! -s "$dict" ]; then
    mkdir -p "$(dirname "$dict")"
    lower=$(mktemp)
    trap 'rm -f "$lower"' EXIT
    grep -E '^[a-z]+$' "$words" > "$lower"
    if [ "$kind" = repeated ]; then
        : > "$dict.part"
        while [ "$(stat -c %s "$dict.part")" -lt "$size" ]; do
            cat "$lower" >> "$dict.part"
        done
    else
        # A fixed random generator (Park and Miller's, exact in awk's
        # doubles) picks the pairs and the
        # lengths; sort -u drops the lines that came twice, and a second
        # sort on a key of the same generator mixes them again.
        awk -v seed=19 -v count=20000000 '
            { word[n++] = $0 }
            function next_random() { seed = (seed * 16807) % 2147483647; return seed }
            END {
                for (i = 0; i < count; ++i) {
                    a = word[int(next_random() / 2147483647 * n)]
                    b = word[int(next_random() / 2147483647 * n)]
                    letters = 3 + int(next_random() / 2147483647 * 10)
                    print substr(a, 1, int(letters / 2)) substr(b, 1, letters - int(letters / 2))
                }
            }' "$lower" |
            sort -u -S 512M |
            awk -v seed=7 '
                function next_random() { seed = (seed * 16807) % 2147483647; return seed }
                { printf "%010d\t%s\n", next_random(), $0 }' |
            sort -S 512M | cut -f 2- |
            awk -v size="$size" 'bytes < size { print; bytes += length($0) + 1 }' \
                > "$dict.part"
        [ "$(stat -c %s "$dict.part")" -ge "$size" ] ||
            { echo "$0: too few distinct lines for $size bytes" >&2; exit 1; }
    fi
    mv "$dict.part" "$dict"
fi
echo "$dict"
