#!/bin/sh
# Makes the commonness file of a dictionary from Debian's scowl word lists,
# writing it whole or not at all:
#
#   make_commonness.sh SCOWL_DIR DICTIONARY OUTPUT
#
# scowl grades English words by the size of the list that first holds them:
# english-words.10 are the most common, english-words.95 the rarest, and
# the American and upper-case lists, proper names, contractions and
# abbreviations come in the same sizes. A word's level is the smallest size
# of a list that holds it, case as written. OUTPUT lists the dictionary's
# words that scowl holds, each once in the dictionary's order, as
# "word<TAB>level" lines.
set -eu
scowl=$1 dictionary=$2 output=$3
tmp=$output.tmp
levels=$output.levels
trap 'rm -f "$tmp" "$levels"' EXIT
lists=$(ls "$scowl" | LC_ALL=C grep -E '^(english|american)-(words|upper|proper-names|contractions|abbreviations)\.[0-9]+$' || true)
if [ -z "$lists" ]; then
    echo "make_commonness.sh: no scowl word lists in $scowl" >&2
    exit 2
fi
(cd "$scowl" && for list in $lists; do
    level=${list##*.}
    LC_ALL=C awk -v level="$level" '{ sub(/\r$/, ""); if (length($0) > 0) print $0 "\t" level }' "$list"
done) >"$levels"
LC_ALL=C awk -F '\t' -v levels="$levels" '
    BEGIN {
        while ((getline line < levels) > 0) {
            split(line, field, "\t")
            if (!(field[1] in level) || field[2] + 0 < level[field[1]] + 0) level[field[1]] = field[2]
        }
    }
    { sub(/\r$/, "") }
    ($0 in level) && !seen[$0]++ { print $0 "\t" level[$0] }
' "$dictionary" >"$tmp"
mv "$tmp" "$output"
rm -f "$levels"
trap - EXIT
