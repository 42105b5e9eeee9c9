#!/usr/bin/env bash
# The Debian package: built with CPack from the release build, installed with
# apt-get, the installed programs tried as a user would, then removed, leaving
# nothing behind but the user's own settings.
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
cleanup() {
    # A failed run must not leave the package on the machine.
    if $installed_here; then
        $SUDO apt-get remove -y vortello >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# ---- the package itself ------------------------------------------------------
deps=$(dpkg-deb --field "$deb" Depends)
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libc6 libstdc++6; do
    grep -q "\b$lib\b" <<<"$deps" || fail "Depends lacks $lib: $deps"
done
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's#^\./#/#; s#/$##' | grep -v '^$' | sort >"$work/contents"
outside=$(grep -v -e '^/usr\(/\|$\)' -e '^/etc$' -e '^/etc/xdg\(/\|$\)' "$work/contents" || true)
[ -z "$outside" ] || fail "package has files outside /usr and /etc/xdg: $outside"
for f in /usr/lib/vortello/vortello /usr/lib/vortello/vortello-find /usr/lib/vortello/Dict_eng.txt \
    /usr/lib/vortello/LangSettings.ini /usr/lib/vortello/English.ini /usr/lib/vortello/Help.chm \
    /usr/bin/vortello /usr/bin/vortello-find /usr/share/applications/vortello.desktop \
    /usr/share/man/man1/vortello-find.1.gz /usr/share/icons/hicolor/48x48/apps/vortello.png \
    /usr/share/doc/vortello/copyright /usr/share/doc/vortello/changelog.gz \
    /etc/xdg/Zembrava/VORTELLO.reg; do
    grep -qx "$f" "$work/contents" || fail "package lacks $f"
done
# The system-wide store must go with the package on remove, so it must not
# be a configuration file that dpkg keeps.
mkdir "$work/control"
dpkg-deb --control "$deb" "$work/control"
[ ! -s "$work/control/conffiles" ] || fail "package has conffiles: $(cat "$work/control/conffiles")"

# ---- install -----------------------------------------------------------------
# apt would keep an installed package of the same version instead of this one.
if dpkg-query -W -f='${Status}' vortello 2>/dev/null | grep -q "ok installed"; then
    $SUDO apt-get remove -y vortello
fi
$SUDO apt-get install -y --no-install-recommends "$(realpath "$deb")"
installed_here=true
[ "$(dpkg-query -W -f='${Status}' vortello)" = "install ok installed" ] || fail "vortello not installed"
expected_store=$(printf '%s\n\n%s\n%s' 'Windows Registry Editor Version 5.00' \
    '[HKEY_CURRENT_USER\Software\Zembrava\VORTELLO]' '"InstallDir"="/usr/lib/vortello"')
[ "$(cat /etc/xdg/Zembrava/VORTELLO.reg)" = "$expected_store" ] ||
    fail "system store: $(cat /etc/xdg/Zembrava/VORTELLO.reg)"
desktop-file-validate /usr/share/applications/vortello.desktop || fail "installed desktop entry invalid"

# A user of our own: a fresh home and configuration folder, the system's
# configuration folders as they are.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
unset XDG_CONFIG_DIRS
mkdir -p "$HOME"

# ---- the finder, from PATH, started from an unrelated folder ----------------
found=$(cd "$work" && timeout 60 vortello-find listen) || fail "vortello-find listen failed"
for word in silent tinsel; do
    grep -qx "$word" <<<"$found" || fail "installed vortello-find listen does not find $word"
done
! grep -qx tennis <<<"$found" || fail "installed vortello-find listen finds tennis"

# ---- the window, on a virtual display --------------------------------------
# The program has no options of its own, so its captions are read through the
# accessibility bus, and it is ended through its close box as a window
# manager would, which must end it with exit code 0. The English captions
# come from the installed English.ini (whose count line has single spaces),
# found through the system-wide installation folder; the dictionary field
# shows the dictionary beside the real program, not beside the link. Help >
# Help opens the installed Help.chm in the desktop's help viewer (xchm,
# through xdg-open), whose window title names the help.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
window_log=$work/window.log
set +e
timeout 150 dbus-run-session -- bash tests/package/run_window.sh "$work" vortello \
    /usr/lib/vortello/Dict_eng.txt "VORTELLO Help" >"$window_log" 2>&1
window_status=$?
set -e
cat "$window_log"
[ "$window_status" -eq 0 ] || fail "the installed window program did not pass (status $window_status)"
grep -qx '"DefaultLangID"=dword:00000001' "$XDG_CONFIG_HOME/Zembrava/VORTELLO.reg" 2>/dev/null ||
    fail "the window did not remember English (ID 1) in the user's store"
others=$(find /etc/xdg/Zembrava -mindepth 1 ! -name VORTELLO.reg)
[ -z "$others" ] || fail "the program wrote into the system folder: $others"

# ---- remove --------------------------------------------------------------------
$SUDO apt-get remove -y vortello
installed_here=false
status=$(dpkg-query -W -f='${Status}' vortello 2>/dev/null || true)
case $status in
    "" | *not-installed) ;;
    *) fail "vortello still known to dpkg after remove: $status" ;;
esac
for path in /usr/lib/vortello /etc/xdg/Zembrava /usr/bin/vortello /usr/bin/vortello-find \
    /usr/share/applications/vortello.desktop /usr/share/man/man1/vortello-find.1.gz \
    /usr/share/man/man1/vortello.1.gz /usr/share/doc/vortello; do
    if [ -e "$path" ] || [ -L "$path" ]; then
        fail "$path is left after remove"
    fi
done
left_icons=$(find /usr/share/icons/hicolor -name 'vortello.*' 2>/dev/null)
[ -z "$left_icons" ] || fail "icons left after remove: $left_icons"
[ -f "$XDG_CONFIG_HOME/Zembrava/VORTELLO.reg" ] || fail "remove took the user's own settings"

# ---- what scripts/run.sh does: a per-user install, then the window ----------
# With the package gone there is no system-wide folder: the captions must come
# through the user's own store. This desktop knows no program for Help.chm
# (its only application is a browser, and no browser is tried for files it
# has no program for), so Help opens the installed HTML pages in the browser.
export HOME=$work/user2 XDG_CONFIG_HOME=$work/user2/.config
mkdir -p "$HOME" "$work/desktop/applications"
cp /usr/share/applications/dillo.desktop "$work/desktop/applications/"
cmake --install "$build" --prefix "$HOME/.local" >"$work/user-install.log" 2>&1 || {
    cat "$work/user-install.log"
    fail "per-user install failed"
}
set +e
timeout 150 dbus-run-session -- bash tests/package/run_window.sh "$work" "$HOME/.local/bin/vortello" \
    "$HOME/.local/lib/vortello/Dict_eng.txt" "VORTELLO Help" \
    XDG_DATA_DIRS="$work/desktop" BROWSER=false >"$window_log" 2>&1
window_status=$?
pkill -x dpid || true # the browser's helper outlives its display
set -e
cat "$window_log"
[ "$window_status" -eq 0 ] || fail "the per-user installed window program did not pass (status $window_status)"
[ ! -e /etc/xdg/Zembrava ] || fail "a per-user install wrote into /etc/xdg"

echo "package checks: $failures failed"
[ "$failures" -eq 0 ]
