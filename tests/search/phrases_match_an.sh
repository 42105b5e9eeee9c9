#!/usr/bin/env bash
# vortello-find --phrases gives the same phrases as Debian's `an` on a few
# small cases (the ctest PhrasesMatchAnTest; exit 77 when an or the word
# list is missing). bench/phrases_vs_an.sh times them on larger ones.
set -euo pipefail
# shellcheck source=../support/an_compare.sh
. "$(dirname "$0")/../support/an_compare.sh"
failed=0
for c in "2 listentoyou" "3 listentoyou" "3 dormitory cats" "4 dormitory" "2 presidential" \
    "3 a a a a" "1 stone"; do
    k=${c%% *}
    phrase=${c#* }
    if same_as_an "$k" "$phrase"; then
        equal=yes
    else
        equal=NO
        failed=1
    fi
    echo "K=$k '$phrase': $phrases phrases, same as an: $equal"
done
exit $failed
