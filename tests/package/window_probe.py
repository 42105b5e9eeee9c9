#!/usr/bin/python3
"""Reads the texts of a running window program through the accessibility
bus, checks that the expected ones are all there, then asks the window to
close the way a window manager's close box does (WM_DELETE_WINDOW).

usage: window_probe.py PID TITLE EXPECTED_TEXT...

Exit status 0 when every expected text was seen and the close request was
sent; 1 otherwise. Every wait is bounded.
"""
import sys
import time

import pyatspi
from Xlib import X, display, protocol

WAIT_SECONDS = 30


def texts_of(acc, out):
    """Every accessible name and every text content below acc."""
    try:
        out.add(acc.name or "")
        try:
            text = acc.queryText()
            out.add(text.getText(0, text.characterCount))
        except NotImplementedError:
            pass
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            if child is not None:
                texts_of(child, out)
    except Exception as error:  # an object that vanished while we walked
        print(f"note: {error}", file=sys.stderr)


def application_of(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid and app.childCount > 0:
            return app
    return None


def wait_for_texts(pid, expected):
    deadline = time.monotonic() + WAIT_SECONDS
    seen = set()
    while time.monotonic() < deadline:
        app = application_of(pid)
        if app is not None:
            seen = set()
            texts_of(app, seen)
            if all(t in seen for t in expected):
                return seen, []
        time.sleep(0.5)
    return seen, [t for t in expected if t not in seen]


def top_level_windows(dpy, title):
    found = []
    net_wm_name = dpy.intern_atom("_NET_WM_NAME")
    utf8 = dpy.intern_atom("UTF8_STRING")

    def visit(window):
        try:
            prop = window.get_full_property(net_wm_name, utf8)
            name = prop.value.decode("utf-8") if prop else window.get_wm_name()
            if name == title:
                found.append(window)
            for child in window.query_tree().children:
                visit(child)
        except Exception:
            pass

    visit(dpy.screen().root)
    return found


def close_window(title):
    dpy = display.Display()
    wm_protocols = dpy.intern_atom("WM_PROTOCOLS")
    wm_delete = dpy.intern_atom("WM_DELETE_WINDOW")
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        windows = top_level_windows(dpy, title)
        if windows:
            for window in windows:
                event = protocol.event.ClientMessage(
                    window=window, client_type=wm_protocols,
                    data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
                window.send_event(event, event_mask=X.NoEventMask)
            dpy.flush()
            return True
        time.sleep(0.5)
    return False


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    pid, title, expected = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    seen, missing = wait_for_texts(pid, [title] + expected)
    ok = not missing
    if missing:
        print("texts not found in the window:", file=sys.stderr)
        for t in missing:
            print(f"  {t!r}", file=sys.stderr)
        print("texts the window shows:", file=sys.stderr)
        for t in sorted(seen):
            print(f"  {t!r}", file=sys.stderr)
    else:
        print(f"window shows all {len(expected) + 1} expected texts")
    if not close_window(title):
        print(f"no window titled {title!r} to close", file=sys.stderr)
        ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
