#!/usr/bin/env bash
# The Debian package: built with CPack from the release build, checked with
# lintian and the desktop's validators, installed with apt-get, the installed
# programs tried as a user would, then removed, leaving nothing behind but the
# user's own settings; then a per-user install tried the same way. All of it
# twice: on the machine as it is, and again with the packages xdg-utils
# recommends (which change how xdg-open finds a program for a file), as a
# desktop installed the ordinary way has them.
set -euo pipefail
build=${VORTELLO_BUILD_DIR:-build}
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

# The release build of stage 10, given the system prefix, which is not
# compiled into the programs, so nothing needs rebuilding.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$build"
rm -rf "$build/package"
(cd "$build" && cpack -G DEB -B "$PWD/package")
deb=$(ls "$build"/package/vortello_*_amd64.deb)
# The version the build gave the package, which the window's title shows.
VORTELLO_VERSION=$(dpkg-deb --field "$deb" Version)
export VORTELLO_VERSION
echo "---- $deb"
dpkg-deb --info "$deb"

work=$(mktemp -d)
installed_here=false
added_packages=()
cleanup() {
    # A failed run must not leave the package on the machine, nor what this
    # run added to it.
    if $installed_here; then
        $SUDO apt-get remove -y vortello >/dev/null 2>&1 || true
    fi
    if [ ${#added_packages[@]} -gt 0 ]; then
        $SUDO apt-get remove -y "${added_packages[@]}" >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Ends every process still running with this marker in its environment:
# what a check started and left behind (the browser's helper outlives its
# display), and nothing else on the machine.
end_started() { # marker
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        if tr '\0' '\n' 2>/dev/null <"$environ" | grep -qxF "VORTELLO_TEST_RUN=$1"; then
            echo "ending process $pid ($(cat "/proc/$pid/comm" 2>/dev/null)), left by the check"
            kill "$pid" 2>/dev/null || true
        fi
    done
}

# ---- the package itself ------------------------------------------------------
deps=$(dpkg-deb --field "$deb" Depends)
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libc6 libstdc++6; do
    grep -q "\b$lib\b" <<<"$deps" || fail "Depends lacks $lib: $deps"
done
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's#^\./#/#; s#/$##' | grep -v '^$' | sort >"$work/contents"
# Nothing in /etc: the programs find their files in their own folder.
outside=$(grep -v -e '^/usr\(/\|$\)' "$work/contents" || true)
[ -z "$outside" ] || fail "package has files outside /usr: $outside"
for f in /usr/lib/vortello/vortello /usr/lib/vortello/vortello-find /usr/lib/vortello/Dict_eng.txt \
    /usr/lib/vortello/Dict_deu.txt /usr/lib/vortello/Dict_fra.txt /usr/lib/vortello/Dict_spa.txt \
    /usr/lib/vortello/Dict_rus.txt \
    /usr/lib/vortello/LangSettings.ini /usr/lib/vortello/English.ini /usr/lib/vortello/Help.chm \
    /usr/bin/vortello /usr/bin/vortello-find /usr/share/applications/vortello.desktop \
    /usr/share/metainfo/com.zembrava.vortello.metainfo.xml /usr/share/lintian/overrides/vortello \
    /usr/share/man/man1/vortello-find.1.gz /usr/share/icons/hicolor/48x48/apps/vortello.png \
    /usr/share/doc/vortello/copyright /usr/share/doc/vortello/changelog.gz; do
    grep -qx "$f" "$work/contents" || fail "package lacks $f"
done
mkdir "$work/control"
dpkg-deb --control "$deb" "$work/control"
[ ! -s "$work/control/conffiles" ] || fail "package has conffiles: $(cat "$work/control/conffiles")"

# What a Debian maintainer checks: no error or warning of lintian, even the
# pedantic ones; informational and experimental tags are shown. The
# by-design ones are in the package's override file, each with its reason.
lintian --pedantic --display-info --display-experimental --fail-on none "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian could not check the package: $(cat "$work/lintian.log")"
cat "$work/lintian.log"
! grep -q '^[EW]: ' "$work/lintian.log" || fail "lintian reports errors or warnings (above)"
mkdir "$work/unpacked"
dpkg-deb --extract "$deb" "$work/unpacked"
# Every dictionary under the notice of the word list it is made from.
for code in eng deu fra spa rus; do
    grep -qx "Files: Dict_$code.txt" "$work/unpacked/usr/share/doc/vortello/copyright" 2>/dev/null ||
        fail "the copyright file has no stanza for Dict_$code.txt"
done
# The programs built with Debian's hardening flags: position independent,
# read-only relocations bound at start (full RELRO), the stack protector and
# the checked library calls of _FORTIFY_SOURCE.
for program in vortello vortello-find; do
    file=$work/unpacked/usr/lib/vortello/$program
    readelf -hW "$file" | grep -q 'Type: *DYN' || fail "$program is not position independent"
    readelf -lW "$file" | grep -q GNU_RELRO || fail "$program has no read-only relocations"
    readelf -dW "$file" | grep -q 'BIND_NOW\|FLAGS.*NOW' || fail "$program does not bind now"
    symbols=$(readelf --dyn-syms -W "$file")
    grep -q __stack_chk_fail <<<"$symbols" || fail "$program has no stack protector"
    # grep -c reads to the end: a grep -q that stops early would end the
    # first grep by SIGPIPE, which pipefail then takes for a failure.
    checked=$(grep -v __stack_chk_fail <<<"$symbols" | grep -c '__[a-z_]*_chk\b' || true)
    [ "$checked" -gt 0 ] || fail "$program calls no checked function of _FORTIFY_SOURCE"
done

# ---- one round: the package, then a per-user install -------------------------
# $1 names the round; each round has its own users.
round() {
    local name=$1 home=$work/$1 status window_status others left_icons found
    echo "==== round: $name"
    # apt would keep an installed package of the same version instead of this one.
    if dpkg-query -W -f='${Status}' vortello 2>/dev/null | grep -q "ok installed"; then
        $SUDO apt-get remove -y vortello
    fi
    installed_here=true
    $SUDO apt-get install -y --no-install-recommends "$(realpath "$deb")"
    [ "$(dpkg-query -W -f='${Status}' vortello)" = "install ok installed" ] || fail "$name: vortello not installed"
    [ ! -e /etc/xdg/Zembrava ] || fail "$name: /etc/xdg/Zembrava exists with the package installed"
    desktop-file-validate /usr/share/applications/vortello.desktop || fail "$name: installed desktop entry invalid"
    appstreamcli validate --no-net --pedantic /usr/share/metainfo/com.zembrava.vortello.metainfo.xml ||
        fail "$name: installed AppStream metadata invalid"

    # A user of our own: a fresh home and configuration folder, the system's
    # configuration folders as they are.
    export HOME=$home/user1 XDG_CONFIG_HOME=$home/user1/.config
    unset XDG_CONFIG_DIRS
    mkdir -p "$HOME"

    # ---- the finder, from PATH, started from an unrelated folder ------------
    found=$(cd "$work" && timeout 60 vortello-find listen) || fail "$name: vortello-find listen failed"
    for word in silent tinsel; do
        grep -qx "$word" <<<"$found" || fail "$name: installed vortello-find listen does not find $word"
    done
    ! grep -qx tennis <<<"$found" || fail "$name: installed vortello-find listen finds tennis"

    # ---- the window, on a virtual display ----------------------------------
    # The program has no options of its own, so its captions are read through
    # the accessibility bus, and it is ended through its close box as a
    # window manager would, which must end it with exit code 0. The English
    # captions come from the installed English.ini (whose count line has
    # single spaces), found in the program's own folder, as no store names
    # an installation folder; the dictionary field shows the dictionary
    # beside the real program, not beside the link. Help > Help opens the
    # installed Help.chm in the desktop's help viewer (xchm, through
    # xdg-open), whose window title names the help.
    export XDG_RUNTIME_DIR=$home/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    set +e
    VORTELLO_TEST_RUN=$name-package timeout 150 dbus-run-session -- bash tests/package/run_window.sh \
        "$home" vortello /usr/lib/vortello/Dict_eng.txt "VORTELLO Help" >"$home/window.log" 2>&1
    window_status=$?
    set -e
    end_started "$name-package"
    cat "$home/window.log"
    [ "$window_status" -eq 0 ] || fail "$name: the installed window program did not pass (status $window_status)"
    grep -qx '"DefaultLangID"=dword:00000001' "$XDG_CONFIG_HOME/Zembrava/VORTELLO.reg" 2>/dev/null ||
        fail "$name: the window did not remember English (ID 1) in the user's store"
    [ ! -e /etc/xdg/Zembrava ] || fail "$name: the program wrote into the system folder"

    # ---- remove ------------------------------------------------------------
    $SUDO apt-get remove -y vortello
    installed_here=false
    status=$(dpkg-query -W -f='${Status}' vortello 2>/dev/null || true)
    case $status in
        "" | *not-installed) ;;
        *) fail "$name: vortello still known to dpkg after remove: $status" ;;
    esac
    for path in /usr/lib/vortello /usr/bin/vortello /usr/bin/vortello-find \
        /usr/share/applications/vortello.desktop /usr/share/metainfo/com.zembrava.vortello.metainfo.xml \
        /usr/share/lintian/overrides/vortello /usr/share/man/man1/vortello-find.1.gz \
        /usr/share/man/man1/vortello.1.gz /usr/share/doc/vortello; do
        if [ -e "$path" ] || [ -L "$path" ]; then
            fail "$name: $path is left after remove"
        fi
    done
    left_icons=$(find /usr/share/icons/hicolor -name 'vortello.*' 2>/dev/null)
    [ -z "$left_icons" ] || fail "$name: icons left after remove: $left_icons"
    [ -f "$XDG_CONFIG_HOME/Zembrava/VORTELLO.reg" ] || fail "$name: remove took the user's own settings"

    # ---- what scripts/run.sh does: a per-user install, then the window ------
    # With the package gone the captions must come through the user's own
    # store. This desktop knows no program for Help.chm (its only
    # application is a browser, and no browser is tried for files it has no
    # program for), so Help opens the installed HTML pages in the browser.
    # Its MIME database is built from the system's definitions, as the
    # system's own is: xdg-open asks it for the type of a file when
    # xdg-utils' recommended packages are installed.
    export HOME=$home/user2 XDG_CONFIG_HOME=$home/user2/.config
    mkdir -p "$HOME" "$home/desktop/applications" "$home/desktop/mime/packages"
    cp /usr/share/applications/dillo.desktop "$home/desktop/applications/"
    cp /usr/share/mime/packages/freedesktop.org.xml "$home/desktop/mime/packages/"
    XDG_DATA_DIRS=$home/desktop update-mime-database "$home/desktop/mime" ||
        fail "$name: no MIME database for the test desktop"
    update-desktop-database "$home/desktop/applications" || fail "$name: no MIME cache for the test desktop"
    cmake --install "$build" --prefix "$HOME/.local" >"$home/user-install.log" 2>&1 || {
        cat "$home/user-install.log"
        fail "$name: per-user install failed"
    }
    set +e
    VORTELLO_TEST_RUN=$name-per-user timeout 150 dbus-run-session -- bash tests/package/run_window.sh \
        "$home" "$HOME/.local/bin/vortello" "$HOME/.local/lib/vortello/Dict_eng.txt" "VORTELLO Help" \
        XDG_DATA_DIRS="$home/desktop" BROWSER=false >"$home/window.log" 2>&1
    window_status=$?
    set -e
    end_started "$name-per-user"
    cat "$home/window.log"
    [ "$window_status" -eq 0 ] || fail "$name: the per-user installed window program did not pass (status $window_status)"
    [ ! -e /etc/xdg/Zembrava ] || fail "$name: a per-user install wrote into /etc/xdg"
}

round bare
# Again with what xdg-utils recommends (which setup.sh leaves out), taken off
# again afterwards where this run added it.
mapfile -t recommended < <(apt-cache depends xdg-utils | awk '$1 == "Recommends:" && $2 !~ /^</ { print $2 }')
for p in "${recommended[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || added_packages+=("$p")
done
if [ ${#added_packages[@]} -gt 0 ]; then
    $SUDO apt-get install -y --no-install-recommends "${added_packages[@]}"
fi
command -v mimeopen >/dev/null || fail "xdg-utils' recommended packages did not bring mimeopen"
round with-recommends

echo "package checks: $failures failed"
[ "$failures" -eq 0 ]
