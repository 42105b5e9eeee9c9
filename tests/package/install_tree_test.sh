#!/usr/bin/env bash
# `cmake --install` of a built tree, twice: per user into a home folder, then
# staged for a system prefix. Checks the exact tree, the links, the programs
# started through them, and where the installation folder is registered.
# usage: install_tree_test.sh CMAKE BUILD_DIR SOURCE_DIR WITH_WINDOW(ON|OFF)
set -euo pipefail
cmake=$1 build=$2 source=$3 window=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CONFIG_DIRS=$work/xdg
unset DESTDIR
mkdir -p "$HOME" "$XDG_CONFIG_DIRS"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
programs=vortello-find
[ "$window" = ON ] && programs="vortello vortello-find"

K='[HKEY_CURRENT_USER\Software\Zembrava\VORTELLO]'

# The tree a prefix must hold, relative to it, one "path type" per line.
expected_tree() { # $1 = program folder relative to the prefix
    local dir=$1
    {
        for p in $programs; do
            echo "bin/$p l"
            echo "$dir/$p f"
        done
        for code in eng deu fra spa rus; do echo "$dir/Dict_$code.txt f"; done
        echo "$dir/Dict_eng.common f"
        echo "$dir/LangSettings.ini f"
        # every language file LangSettings.ini lists, and no other
        sed -n 's/\r$//; /^\[/d; s/^[^=]*=//p' "$source/lang/LangSettings.ini" | while read -r f; do
            [ -n "$f" ] && echo "$dir/$f f"
        done
        if [ "$window" = ON ]; then
            echo "$dir/Help.chm f"
            # the same help as HTML pages: every file the help project lists
            sed -n 's/\r$//; /^\[FILES\]/,/^\[/{/^\[/d; /^$/d; p}' "$source/help/Help.hhp" |
                while read -r f; do echo "$dir/help/$f f"; done
        fi
        echo "share/doc/vortello/changelog.gz f"
        echo "share/doc/vortello/copyright f"
        echo "share/applications/vortello.desktop f"
        [ "$window" = ON ] && echo "share/metainfo/com.zembrava.vortello.metainfo.xml f"
        echo "share/man/man1/vortello.1.gz f"
        echo "share/man/man1/vortello-find.1.gz f"
        for icon in "$source"/res/icons/*/vortello.png; do
            size=$(basename "$(dirname "$icon")")
            echo "share/icons/hicolor/${size}x${size}/apps/vortello.png f"
        done
        [ -e "$source/res/icons/vortello.svg" ] && echo "share/icons/hicolor/scalable/apps/vortello.svg f"
    } | sort -u
}
actual_tree() { (cd "$1" && find . -mindepth 1 \( -type f -o -type l \) -printf '%P %y\n' | sort); }

check_links() { # $1 = prefix as installed (with staging), $2 = program folder relative to it
    for p in $programs; do
        target=$(readlink "$1/bin/$p")
        case $target in
            /*) fail "bin/$p points at an absolute path ($target)" ;;
        esac
        [ "$(readlink -f "$1/bin/$p")" = "$(readlink -f "$1/$2/$p")" ] ||
            fail "bin/$p leads to $(readlink -f "$1/bin/$p"), not to $2/$p"
    done
}

# ---- per user, into ~/.local, over a store that already has values -----------
# One of them is a megabyte of binary data on one line, and the old folder is
# indented, which the program reads like any other value line.
mkdir -p "$XDG_CONFIG_HOME/Zembrava"
blob=$(head -c 349000 /dev/zero | od -An -v -tx1 | tr -d ' \n' | sed 's/../&,/g; s/,$//')
printf '%s\n\n%s\n%s\n%s\n%s\n' 'Windows Registry Editor Version 5.00' "$K" \
    '"DefaultLangID"=dword:00000007' "\"Blob\"=hex:$blob" '  "InstallDir"="/somewhere/old"' \
    >"$XDG_CONFIG_HOME/Zembrava/VORTELLO.reg"
prefix=$HOME/.local
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
    cat "$work/install.log"
    fail "per-user install failed"
}
dir=$(cd "$prefix" && find lib* -maxdepth 2 -type d -name vortello 2>/dev/null | head -n 1)
[ -n "$dir" ] || dir=lib/vortello
diff <(expected_tree "$dir") <(actual_tree "$prefix") >"$work/tree.diff" || {
    fail "per-user tree differs from the expected one (< expected, > installed):"
    sed 's/^/    /' "$work/tree.diff"
}
check_links "$prefix" "$dir"

printf '%s\n\n%s\n%s\n%s\n%s\n' 'Windows Registry Editor Version 5.00' "$K" \
    '"DefaultLangID"=dword:00000007' "\"Blob\"=hex:$blob" "\"InstallDir\"=\"$prefix/$dir\"" \
    >"$work/expected-store"
cmp -s "$work/expected-store" "$XDG_CONFIG_HOME/Zembrava/VORTELLO.reg" || {
    fail "the user's store after a per-user install:"
    cut -c 1-100 "$XDG_CONFIG_HOME/Zembrava/VORTELLO.reg" | sed 's/^/    /'
}
[ -z "$(ls -A "$XDG_CONFIG_DIRS")" ] || fail "a per-user install wrote into the system folder"
left=$(cd "$HOME" && find . -mindepth 1 -not -path './.local*' -not -path './.config' \
    -not -path './.config/Zembrava' -not -path './.config/Zembrava/VORTELLO.reg*' | sort)
[ -z "$left" ] || fail "a per-user install left other files in the home folder: $left"

# The finder started through its link, from another folder, uses the
# dictionary beside its real file.
found=$(cd "$work" && "$prefix/bin/vortello-find" listen) || fail "vortello-find listen failed"
for word in silent tinsel lens in; do
    grep -qx "$word" <<<"$found" || fail "vortello-find listen through the link misses $word"
done
! grep -qx tennis <<<"$found" || fail "vortello-find listen through the link finds tennis"

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/vortello.desktop" || fail "desktop entry invalid"
fi
if [ "$window" = ON ] && command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/com.zembrava.vortello.metainfo.xml" ||
        fail "AppStream metadata invalid"
fi

# ---- staged for /usr, and into a prefix outside the home folder -------------
# Neither registers anything: the programs use their own folder, so nothing
# is written outside the prefix (or the staging folder), least of all a
# store under /etc or the user's own.
cp "$XDG_CONFIG_HOME/Zembrava/VORTELLO.reg" "$work/user-store-before"
stage=$work/stage
DESTDIR=$stage "$cmake" --install "$build" --prefix /usr >"$work/install.log" 2>&1 || {
    cat "$work/install.log"
    fail "staged install failed"
}
sysdir=$(cd "$stage/usr" && find lib* -maxdepth 2 -type d -name vortello 2>/dev/null | head -n 1)
[ -n "$sysdir" ] || sysdir=lib/vortello
outside=$(cd "$stage" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || fail "a staged install wrote outside its prefix: $outside"
diff <(expected_tree "$sysdir") <(actual_tree "$stage/usr") >"$work/tree.diff" || {
    fail "staged tree differs from the expected one (< expected, > installed):"
    sed 's/^/    /' "$work/tree.diff"
}
check_links "$stage/usr" "$sysdir"

opt=$work/opt/vortello
"$cmake" --install "$build" --prefix "$opt" >"$work/install.log" 2>&1 || {
    cat "$work/install.log"
    fail "install into $opt failed"
}
diff <(expected_tree "$sysdir") <(actual_tree "$opt") >"$work/tree.diff" || {
    fail "tree outside the home folder differs from the expected one (< expected, > installed):"
    sed 's/^/    /' "$work/tree.diff"
}
grep -q "Registering" "$work/install.log" && fail "an install outside the home folder registered a folder"
cmp -s "$work/user-store-before" "$XDG_CONFIG_HOME/Zembrava/VORTELLO.reg" ||
    fail "an install outside the home folder changed the user's store"
[ -z "$(ls -A "$XDG_CONFIG_DIRS")" ] || fail "an install outside the home folder wrote into the system folder"

echo "install tree checks: $failures failed"
[ "$failures" -eq 0 ]
