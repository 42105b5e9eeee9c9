#!/usr/bin/env bash
# shellcheck disable=SC2059 # the table below is made of printf formats
# Registering the installation folder in a settings store file: a table of
# files before and after, compared byte for byte.
# usage: store_file_test.sh CMAKE STORE_FILE_SCRIPT
set -euo pipefail
cmake=$1 script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

K='[HKEY_CURRENT_USER\\Software\\Zembrava\\VORTELLO]'
H='Windows Registry Editor Version 5.00'
failures=0
n=0

# name | file before (printf format; "-" for no file) | value | file after (printf format)
# The formats are printf's on purpose: they spell CR, LF and 8-bit bytes.
cases=(
"no file yet|-|/usr/lib/vortello|$H\n\n$K\n\"InstallDir\"=\"/usr/lib/vortello\"\n"
"other values kept, new one under the key|$H\n\n$K\n\"DefaultLangID\"=dword:00000007\n|/opt/v|$H\n\n$K\n\"InstallDir\"=\"/opt/v\"\n\"DefaultLangID\"=dword:00000007\n"
"old value replaced where it stands, any case|$K\n\"A\"=\"1\"\n\"installDIR\"=\"/old\"\n\"B\"=\"2\"\n|/new|$K\n\"A\"=\"1\"\n\"InstallDir\"=\"/new\"\n\"B\"=\"2\"\n"
"old value of another type, continued over lines|$K\n\"InstallDir\"=hex(2):2f,00,\\\\\n  61,00\n\"DefaultLangID\"=dword:00000001\n|/v|$K\n\"InstallDir\"=\"/v\"\n\"DefaultLangID\"=dword:00000001\n"
"quotes, backslashes and semicolons escaped|-|/a \"b\"\\\\c;d|$H\n\n$K\n\"InstallDir\"=\"/a \\\\\"b\\\\\"\\\\\\\\c;d\"\n"
"CR LF file stays CR LF|$H\r\n\r\n$K\r\n\"DefaultLangID\"=dword:00000001\r\n|/v|$H\r\n\r\n$K\r\n\"InstallDir\"=\"/v\"\r\n\"DefaultLangID\"=dword:00000001\r\n"
"same name in other keys and a subkey untouched|$H\n\n[HKEY_CURRENT_USER\\\\Software\\\\Other]\n\"InstallDir\"=\"/x\"\n\n${K%]}\\\\Sub]\n\"InstallDir\"=\"/y\"\n|/v|$H\n\n[HKEY_CURRENT_USER\\\\Software\\\\Other]\n\"InstallDir\"=\"/x\"\n\n${K%]}\\\\Sub]\n\"InstallDir\"=\"/y\"\n\n$K\n\"InstallDir\"=\"/v\"\n"
"file without final line break|$K\n\"DefaultLangID\"=dword:00000002|/v|$K\n\"InstallDir\"=\"/v\"\n\"DefaultLangID\"=dword:00000002"
"bytes above 127 kept|$K\n\"Note\"=\"caf\351\"\n|/v|$K\n\"InstallDir\"=\"/v\"\n\"Note\"=\"caf\351\"\n"
)

for row in "${cases[@]}"; do
    IFS='|' read -r name before value after <<<"$row"
    dir=$work/case$((++n))
    store=$dir/Zembrava/VORTELLO.reg
    mkdir -p "$dir/Zembrava"
    [ "$before" = "-" ] || printf "$before" >"$store"
    printf "$after" >"$dir/expected"
    value=$(printf "$value")
    if ! "$cmake" -DSTORE="$store" -DNAME=InstallDir "-DVALUE=$value" -DSCOPE=user -P "$script" \
        || ! cmp -s "$dir/expected" "$store"; then
        echo "FAIL: $name"
        diff <(od -c "$dir/expected") <(od -c "$store" 2>/dev/null) | sed 's/^/    /' || true
        failures=$((failures + 1))
    elif [ "$(stat -c %a "$store")" != 600 ]; then
        echo "FAIL: $name: the user's store is not private ($(stat -c %a "$store"))"
        failures=$((failures + 1))
    fi
done

# A store reached through a link is changed where the link points.
mkdir -p "$work/link/Zembrava" "$work/real"
printf '%s\n' "$K" '"DefaultLangID"=dword:00000001' >"$work/real/VORTELLO.reg"
ln -s "$work/real/VORTELLO.reg" "$work/link/Zembrava/VORTELLO.reg"
"$cmake" -DSTORE="$work/link/Zembrava/VORTELLO.reg" -DNAME=InstallDir -DVALUE=/v -DSCOPE=user -P "$script"
if [ ! -L "$work/link/Zembrava/VORTELLO.reg" ] || ! grep -qx '"InstallDir"="/v"' "$work/real/VORTELLO.reg"; then
    echo "FAIL: a linked store loses its link or its new value"
    failures=$((failures + 1))
fi

# A store that cannot be written is an error, not a silent success.
printf x >"$work/blocker"
if "$cmake" -DSTORE="$work/blocker/Zembrava/VORTELLO.reg" -DNAME=InstallDir -DVALUE=/v \
    -P "$script" 2>/dev/null; then
    echo "FAIL: a store below a plain file reported success"
    failures=$((failures + 1))
fi

echo "store file cases: $failures failed"
[ "$failures" -eq 0 ]
