#!/usr/bin/env bash
# Compares vortello-find --phrases with Debian's `an` (package an) on the a-z
# lines of Debian's wamerican-large list, in one run (a few minutes): the
# same phrases, as sets of phrases whose words are sorted; the time of each
# (output read by a pipe, best of three) and their ratio; the time to
# vortello-find's first phrase; the peak memory of each. The test
# tests/search/phrases_match_an.sh checks the equality on small cases.
#
# VORTELLO_FIND names the program (default: build/bin/vortello-find),
# WORD_LIST the list (default: /usr/share/dict/american-english-large).
set -euo pipefail
# shellcheck source=../tests/support/an_compare.sh
. "$(dirname "$0")/../tests/support/an_compare.sh"

# Nanoseconds of the fastest run of a command, output into a pipe: through
# hyperfine when installed (which starts the command itself and times it
# alone), else the fastest of three runs timed here, which includes what
# the timing costs (see the last line it prints).
best_ns() {
    if command -v hyperfine > /dev/null; then
        local csv="$work/times.csv"
        hyperfine -N --output=pipe --warmup 2 --min-runs 10 -i --style none \
            --export-csv "$csv" "$(printf '%q ' "$@")" > /dev/null
        # Columns: command,mean,stddev,median,user,system,min,max.
        awk -F, 'NR == 2 { printf "%.0f\n", $7 * 1e9 }' "$csv"
        return
    fi
    local best="" start end t
    for _ in 1 2 3; do
        start=$(date +%s%N)
        "$@" | cat > /dev/null
        end=$(date +%s%N)
        t=$((end - start))
        if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    done
    echo "$best"
}

# Milliseconds until the first phrase arrives through a pipe.
first_ms() {
    python3 - "$@" <<'PY'
import subprocess, sys, time
t = time.monotonic()
p = subprocess.Popen(sys.argv[1:], stdout=subprocess.PIPE)
p.stdout.readline()
print("%.1f" % ((time.monotonic() - t) * 1000))
p.kill()
p.wait()
PY
}

peak_kb() { /usr/bin/time -f %M -o "$work/mem" "$@" > /dev/null || true; tail -n 1 "$work/mem"; }

cases=("2 presidential" "3 presidential" "4 presidential"
       "2 dormitory cats" "3 dormitory cats" "4 dormitory cats"
       "2 internationalism" "3 internationalism" "4 internationalism"
       "2 astronomer moon" "3 astronomer moon" "4 astronomer moon"
       "2 the eyes they see" "3 the eyes they see" "4 the eyes they see")
failed=0
printf '%-2s %-20s %9s %8s %8s %7s %8s %7s %7s %s\n' K phrase phrases vortello an an/vort \
    first_ms vort_KB an_KB equal
for c in "${cases[@]}"; do
    k=${c%% *}
    phrase=${c#* }
    if same_as_an "$k" "$phrase"; then
        equal=yes
    else
        equal=NO
        failed=1
    fi
    tv=$(best_ns "$find" --phrases --max-words "$k" "$phrase" "$dict")
    ta=$(best_ns "$an" -l "$k" -d "$dict" "$phrase")
    first=$(first_ms "$find" --phrases --max-words "$k" "$phrase" "$dict")
    mv=$(peak_kb "$find" --phrases --max-words "$k" "$phrase" "$dict")
    ma=$(peak_kb "$an" -l "$k" -d "$dict" "$phrase")
    printf '%-2s %-20s %9s %7.3fs %7.3fs %6.1fx %8s %7s %7s %s\n' "$k" "'$phrase'" "$phrases" \
        "$(awk -v t="$tv" 'BEGIN{print t/1e9}')" "$(awk -v t="$ta" 'BEGIN{print t/1e9}')" \
        "$(awk -v a="$ta" -v v="$tv" 'BEGIN{print a/v}')" "$first" "$mv" "$ma" "$equal"
done
# What the timing costs by itself is in every time above; for cases of a
# few ms it caps the ratio.
echo "timing overhead: $(awk -v t="$(best_ns /bin/true)" 'BEGIN{printf "%.3f", t/1e9}')s (/bin/true, timed the same way)"
exit $failed
