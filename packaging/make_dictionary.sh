#!/bin/sh
# Makes one of the dictionaries installed beside the programs from a word
# list of the building machine, writing it whole or not at all.
#
#   make_dictionary.sh words LIST OUTPUT      a word list as it is
#   make_dictionary.sh english LIST OUTPUT    the same without the possessive
#                                             forms ending in 's
#   make_dictionary.sh hunspell DIC OUTPUT    the stems of a Hunspell
#                                             dictionary (DIC, with its .aff
#                                             beside it) in UTF-8
#
# A Hunspell dictionary's first line is its number of entries; every other
# line is a stem, then '/' and the flags of the affixes it takes. Only the
# stems are kept, each once, in the file's order: the forms the affixes make
# would need Hunspell's rules, and the stems are what a word game's player
# expects of a word list. The .aff names the encoding (its SET line), which
# Debian's may change.
set -eu
kind=$1 input=$2 output=$3
tmp=$output.tmp
trap 'rm -f "$tmp"' EXIT
case $kind in
words)
    cp "$input" "$tmp"
    ;;
english)
    grep -v "'s$" "$input" >"$tmp"
    ;;
hunspell)
    aff=${input%.dic}.aff
    encoding=$(sed -n 's/^SET[[:space:]]\{1,\}\([^[:space:]]*\).*/\1/p' "$aff" | head -n 1)
    [ -n "$encoding" ] || encoding=ISO8859-1 # Hunspell's own default
    # A stem ends at its flags or at the morphological fields that may
    # follow it after white space. Stems may hold a '/' written as '\/';
    # none of Debian's do, and an escaped one would only cut a stem short.
    tail -n +2 "$input" | iconv -f "$encoding" -t UTF-8 |
        LC_ALL=C sed 's#[/[:space:]].*##' | LC_ALL=C awk 'length($0) > 0 && !seen[$0]++' >"$tmp"
    ;;
*)
    echo "make_dictionary.sh: unknown kind $kind" >&2
    exit 2
    ;;
esac
mv "$tmp" "$output"
trap - EXIT
