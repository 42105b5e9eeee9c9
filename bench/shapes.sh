#!/usr/bin/env bash
# Times vortello-find against `wc -l` on inputs that word lists never are,
# through compare.sh, and prints each one's peak memory:
#
#   one line of 1 GiB of 'a'          (the source word is "a": never a hit)
#   3 GiB of zero bytes, one line     (a sparse file: no room on the disk)
#
#   bench/shapes.sh
#
# Every input should cost about what `wc -l` costs (ratio at most 2) and a
# few megabytes of memory, whatever the lengths of its lines. Needs 1 GiB
# free under TMPDIR (default /tmp); the files are removed at the end.
# VORTELLO_FIND names the program, as for compare.sh.
set -euo pipefail
here=$(dirname "$0")
find=${VORTELLO_FIND:-$here/../build/bin/vortello-find}
dir=$(mktemp -d "${TMPDIR:-/tmp}/vortello-shapes-XXXXXX")
trap 'rm -rf "$dir"' EXIT

head -c $((1 << 30)) /dev/zero | tr '\0' a > "$dir/line-1GiB"
truncate -s 3G "$dir/zeros-3GiB"

for shape in line-1GiB zeros-3GiB; do
    echo "== $shape"
    VORTELLO_FIND=$find bash "$here/compare.sh" "$dir/$shape" a
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -q -f "peak memory                               %M KB" \
            "$find" a "$dir/$shape" > /dev/null || [ $? -eq 1 ]
    fi
done
