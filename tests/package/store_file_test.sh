#!/usr/bin/env bash
# shellcheck disable=SC2059 # the tables below are made of printf formats
# Registering the installation folder in a settings store file with
# vortello-store, as the installation does: files before and after, compared
# byte for byte.
# usage: store_file_test.sh VORTELLO_STORE
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

K='[HKEY_CURRENT_USER\\Software\\Zembrava\\VORTELLO]'
H='Windows Registry Editor Version 5.00'
failures=0
n=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Registers VALUE into a store holding the bytes of file BEFORE ("-" for no
# store) and compares the result with file EXPECTED and the file's mode with
# MODE. Further arguments go to vortello-store before the command.
check() { # name before value expected mode [options...]
    local name=$1 before=$2 value=$3 expected=$4 mode=$5
    shift 5
    local dir=$work/case$((++n))
    local store=$dir/Zembrava/VORTELLO.reg
    mkdir -p "$dir/Zembrava"
    [ "$before" = "-" ] || cp "$before" "$store"
    if ! "$tool" "$@" set-string "$store" InstallDir "$value" || ! cmp -s "$expected" "$store"; then
        fail "$name"
        diff <(od -c "$expected") <(od -c "$store" 2>/dev/null) | head -n 20 | sed 's/^/    /' || true
    elif [ "$(stat -c %a "$store")" != "$mode" ]; then
        fail "$name: the store's mode is $(stat -c %a "$store"), not $mode"
    fi
}

# name | file before (printf format; "-" for no file) | value | file after (printf format)
# The formats are printf's on purpose: they spell CR, LF and 8-bit bytes.
cases=(
"no file yet|-|/usr/lib/vortello|$H\n\n$K\n\"InstallDir\"=\"/usr/lib/vortello\"\n"
"other values kept, new one after them|$H\n\n$K\n\"DefaultLangID\"=dword:00000007\n|/opt/v|$H\n\n$K\n\"DefaultLangID\"=dword:00000007\n\"InstallDir\"=\"/opt/v\"\n"
"old value replaced where it stands, any case|$K\n\"A\"=\"1\"\n\"installDIR\"=\"/old\"\n\"B\"=\"2\"\n|/new|$K\n\"A\"=\"1\"\n\"InstallDir\"=\"/new\"\n\"B\"=\"2\"\n"
"indented value and blanks around = replaced, not doubled|$K\n  \"InstallDir\" = \"/old\"\n\t\"DefaultLangID\"=dword:1\n|/new|$K\n\"InstallDir\"=\"/new\"\n\t\"DefaultLangID\"=dword:1\n"
"old value of another type, continued over lines|$K\n\"InstallDir\"=hex(2):2f,00,\\\\\n  61,00\n\"DefaultLangID\"=dword:00000001\n|/v|$K\n\"InstallDir\"=\"/v\"\n\"DefaultLangID\"=dword:00000001\n"
"quotes, backslashes and semicolons escaped|-|/a \"b\"\\\\c;d|$H\n\n$K\n\"InstallDir\"=\"/a \\\\\"b\\\\\"\\\\\\\\c;d\"\n"
"CR LF file stays CR LF|$H\r\n\r\n$K\r\n\"DefaultLangID\"=dword:00000001\r\n|/v|$H\r\n\r\n$K\r\n\"DefaultLangID\"=dword:00000001\r\n\"InstallDir\"=\"/v\"\r\n"
"same name in other keys and a subkey untouched|$H\n\n[HKEY_CURRENT_USER\\\\Software\\\\Other]\n\"InstallDir\"=\"/x\"\n\n${K%]}\\\\Sub]\n\"InstallDir\"=\"/y\"\n|/v|$H\n\n[HKEY_CURRENT_USER\\\\Software\\\\Other]\n\"InstallDir\"=\"/x\"\n\n${K%]}\\\\Sub]\n\"InstallDir\"=\"/y\"\n\n$K\n\"InstallDir\"=\"/v\"\n"
"file without final line break|$K\n\"DefaultLangID\"=dword:00000002|/v|$K\n\"DefaultLangID\"=dword:00000002\n\"InstallDir\"=\"/v\"\n"
"bytes above 127 and lines that do not parse kept|$K\n\"Note\"=\"caf\351\"\n\"Bad\"=hex:zz\n\000\377junk\n|/v|$K\n\"Note\"=\"caf\351\"\n\"InstallDir\"=\"/v\"\n\"Bad\"=hex:zz\n\000\377junk\n"
)

for row in "${cases[@]}"; do
    IFS='|' read -r name before value after <<<"$row"
    if [ "$before" = "-" ]; then
        before_file=-
    else
        before_file=$work/before$n
        printf "$before" >"$before_file"
    fi
    printf "$after" >"$work/expected$n"
    check "$name" "$before_file" "$(printf "$value")" "$work/expected$n" 600
done

# A store saved as UTF-16LE with a byte order mark, as Windows exports it,
# stays UTF-16LE, every other line kept; its lines are read like any others
# (here an indented value in another case).
utf16() { printf '\377\376'; printf "$1" | iconv -f UTF-8 -t UTF-16LE; }
utf16 "$H\r\n\r\n$K\r\n  \"installdir\"=\"C:\\\\\\\\Programme\\\\\\\\W\303\266rter\"\r\n\"DefaultLangID\"=dword:00000007\r\n\"Name\"=\"\320\226\"\r\n" >"$work/utf16-before"
utf16 "$H\r\n\r\n$K\r\n\"InstallDir\"=\"/usr/lib/v\303\251\"\r\n\"DefaultLangID\"=dword:00000007\r\n\"Name\"=\"\320\226\"\r\n" >"$work/utf16-after"
check "UTF-16 store stays UTF-16" "$work/utf16-before" "$(printf '/usr/lib/v\303\251')" "$work/utf16-after" 600

# A store of a megabyte: one value of binary data on a single line.
{
    printf "$H\n\n$K\n\"DefaultLangID\"=dword:00000001\n\"Blob\"=hex:"
    head -c 349000 /dev/zero | od -An -v -tx1 | tr -d ' \n' | sed 's/../&,/g; s/,$//'
    printf '\n'
} >"$work/big-before"
[ "$(stat -c %s "$work/big-before")" -gt 1000000 ] || fail "the big store is not big"
{
    cat "$work/big-before"
    printf '"InstallDir"="/v"\n'
} >"$work/big-after"
check "store of a megabyte" "$work/big-before" /v "$work/big-after" 600

# A system-wide store is readable by everyone, in a folder everyone may enter,
# and no lock file is left beside it.
printf "$H\n\n$K\n\"InstallDir\"=\"/v\"\n" >"$work/system-after"
check "system-wide store" - /v "$work/system-after" 644 --system
system_dir=$work/case$n/Zembrava
[ "$(stat -c %a "$system_dir")" = 755 ] || fail "system-wide store folder is $(stat -c %a "$system_dir")"
[ "$(ls -A "$system_dir")" = VORTELLO.reg ] || fail "system-wide store folder holds: $(ls -A "$system_dir")"

# A store reached through a link is changed where the link points.
mkdir -p "$work/link/Zembrava" "$work/real"
printf '%s\n' "$K" '"DefaultLangID"=dword:00000001' >"$work/real/VORTELLO.reg"
ln -s "$work/real/VORTELLO.reg" "$work/link/Zembrava/VORTELLO.reg"
"$tool" set-string "$work/link/Zembrava/VORTELLO.reg" InstallDir /v
if [ ! -L "$work/link/Zembrava/VORTELLO.reg" ] || ! grep -qx '"InstallDir"="/v"' "$work/real/VORTELLO.reg"; then
    fail "a linked store loses its link or its new value"
fi

# A store that cannot be written is an error, not a silent success.
printf x >"$work/blocker"
if "$tool" set-string "$work/blocker/Zembrava/VORTELLO.reg" InstallDir /v 2>/dev/null; then
    fail "a store below a plain file reported success"
fi

# While the program holds the store's lock, the registration waits a few
# seconds, then fails with the store's message and leaves the file alone.
mkdir -p "$work/locked/Zembrava"
store=$work/locked/Zembrava/VORTELLO.reg
printf "$K\n\"DefaultLangID\"=dword:00000001\n" >"$store"
cp "$store" "$work/locked-before"
exec {lock}>"$store.lock"
flock -n "$lock"
status=0
timeout 60 "$tool" set-string "$store" InstallDir /v 2>"$work/locked.err" || status=$?
exec {lock}>&-
if [ "$status" -ne 1 ] || ! grep -qF "Failed to set data for 'InstallDir'" "$work/locked.err"; then
    fail "a held lock: status $status, message: $(cat "$work/locked.err")"
fi
cmp -s "$work/locked-before" "$store" || fail "a held lock: the store changed"

echo "store file cases: $failures failed"
[ "$failures" -eq 0 ]
