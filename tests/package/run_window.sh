#!/usr/bin/env bash
# Inside a private D-Bus session: starts an installed `vortello` on a virtual
# X display with the accessibility bridge on, checks its English captions and
# its dictionary field through the accessibility bus, optionally chooses
# Help > Help and waits for a window whose title contains HELP_TITLE, closes
# the program with the close-box request and expects exit code 0. ENV
# settings (NAME=VALUE) apply to the program only. Every wait is bounded.
# The title names VORTELLO_VERSION, the version of the program.
# usage: dbus-run-session -- run_window.sh WORK_DIR PROGRAM DICTIONARY [HELP_TITLE [ENV...]]
set -uo pipefail
work=$1 program=$2 dictionary=$3
help_title=${4:-}
program_env=("${@:5}")
here=$(cd "$(dirname "$0")" && pwd)
xvfb_pid="" app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

# Xvfb picks a free display itself and tells which.
displayfile=$(mktemp "$work/display.XXXXXX")
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayfile" >"$displayfile.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$displayfile" ] && break
    sleep 0.1
done
if [ ! -s "$displayfile" ]; then
    echo "Xvfb did not start:"; cat "$displayfile.log"
    exit 1
fi
DISPLAY=:$(head -n 1 "$displayfile")
export DISPLAY
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
echo "virtual display $DISPLAY"

(cd "$work" && exec env "${program_env[@]}" "$program") &
app_pid=$!

# Python from the system, where python3-pyatspi and python3-xlib live.
help_option=()
[ -n "$help_title" ] && help_option=(--help-title "$help_title")
timeout 120 /usr/bin/python3 "$here/window_probe.py" "${help_option[@]}" "$app_pid" "VORTELLO v$VORTELLO_VERSION" \
    "File" "View" "Help" "Save list" "Print list" "Exit" "About program" "Languages" \
    "For your word:" "Choose Dictionary:" "There are 0 words in list" \
    "$dictionary"
probe=$?

# The close request must end the program by itself.
for _ in $(seq 200); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
    echo "$program is still running 20 s after the close request"
    exit 1
fi
wait "$app_pid"
code=$?
app_pid=""
echo "$program ended with exit code $code"
[ "$probe" -eq 0 ] && [ "$code" -eq 0 ]
