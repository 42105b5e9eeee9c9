# shellcheck shell=bash
# Sourced by tests/search/phrases_match_an.sh and bench/phrases_vs_an.sh:
# vortello-find --phrases beside Debian's `an` (package an) on the a-z lines
# of Debian's wamerican-large list, compared as sets of phrases whose words
# are sorted.
#
# VORTELLO_FIND names the program (default: build/bin/vortello-find of the
# source tree), WORD_LIST the list (default:
# /usr/share/dict/american-english-large). Exits 77 (skipped) when an or the
# word list is missing, 2 without the program. Sets find, an, work (a
# scratch folder removed on exit) and dict (the a-z lines).
find=${VORTELLO_FIND:-$(dirname "${BASH_SOURCE[0]}")/../../build/bin/vortello-find}
list=${WORD_LIST:-/usr/share/dict/american-english-large}
an=$(command -v an || echo /usr/games/an)
[ -x "$find" ] || { echo "$0: no program at $find (build it, or set VORTELLO_FIND)" >&2; exit 2; }
if [ ! -x "$an" ] || [ ! -r "$list" ]; then
    echo "$0: needs Debian's an and wamerican-large (scripts/setup.sh installs them)" >&2
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dict=$work/az.txt
grep -E '^[a-z]+$' "$list" > "$dict"

# Each phrase with its words sorted, the phrases sorted.
normalise() { perl -lane 'print join " ", sort @F' | LC_ALL=C sort; }

# Whether both give the same phrases of at most $1 words for the letters of
# $2, vortello-find none twice; phrases gets how many vortello-find gave.
same_as_an() {
    "$find" --phrases --max-words "$1" "$2" "$dict" | normalise > "$work/v" || true
    "$an" -l "$1" -d "$dict" "$2" | normalise > "$work/a" || true
    phrases=$(wc -l < "$work/v")
    cmp -s "$work/v" "$work/a" && [ -z "$(uniq -d "$work/v")" ]
}
