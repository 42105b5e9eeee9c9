#!/usr/bin/python3
"""Reads the texts of a running window program through the accessibility
bus, checks that the expected ones are all there, then asks the window to
close the way a window manager's close box does (WM_DELETE_WINDOW).

usage: window_probe.py [--help-title TEXT] PID TITLE EXPECTED_TEXT...

With --help-title, before closing it chooses Help > Help and waits for a
window of another program whose title contains TEXT (the help viewer or
browser showing the help), and checks that the program still runs.

Exit status 0 when every expected text was seen, the help opened if asked
for, and the close request was sent; 1 otherwise. Every wait is bounded.
"""
import os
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


def menu_item(acc, menu, item):
    """The accessible entry named item in the menu named menu, or None."""
    stack = [acc]
    while stack:
        current = stack.pop()
        try:
            if current.getRole() == pyatspi.ROLE_MENU_ITEM and current.name == item:
                # an entry sits in the pop-up of the menu's own entry
                popup = current.parent
                owner = popup.parent if popup is not None else None
                if owner is not None and owner.name == menu:
                    return current
            for i in range(current.childCount):
                child = current.getChildAtIndex(i)
                if child is not None:
                    stack.append(child)
        except Exception as error:
            print(f"note: {error}", file=sys.stderr)
    return None


def open_help(pid, help_title):
    """Chooses Help > Help and waits for a window whose title names the help."""
    app = application_of(pid)
    entry = menu_item(app, "Help", "Help") if app is not None else None
    if entry is None:
        print("no Help > Help entry in the window", file=sys.stderr)
        return False
    action = entry.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    press = next((i for i, n in enumerate(names)
                  if n.lower() in ("press", "click", "activate")), 0)
    action.doAction(press)
    dpy = display.Display()
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        titles = [t for t in window_titles(dpy) if help_title in t]
        if titles:
            time.sleep(1)  # the program must outlive the viewer's start
            try:
                os.kill(pid, 0)
            except OSError:
                print("the program ended when the help opened", file=sys.stderr)
                return False
            print(f"the help opened in a window titled {titles[0]!r}")
            return True
        time.sleep(0.5)
    print(f"no window titled with {help_title!r} appeared; windows: {window_titles(dpy)}",
          file=sys.stderr)
    return False


def window_names(dpy):
    """Every window of the display with its title."""
    found = []
    net_wm_name = dpy.intern_atom("_NET_WM_NAME")
    utf8 = dpy.intern_atom("UTF8_STRING")

    def visit(window):
        try:
            prop = window.get_full_property(net_wm_name, utf8)
            name = prop.value.decode("utf-8") if prop else window.get_wm_name()
            if name:
                found.append((window, name))
            for child in window.query_tree().children:
                visit(child)
        except Exception:
            pass

    visit(dpy.screen().root)
    return found


def window_titles(dpy):
    return sorted({name for _, name in window_names(dpy)})


def top_level_windows(dpy, title):
    return [window for window, name in window_names(dpy) if name == title]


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
    args = sys.argv[1:]
    help_title = None
    if args[:1] == ["--help-title"] and len(args) > 1:
        help_title, args = args[1], args[2:]
    if len(args) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    pid, title, expected = int(args[0]), args[1], args[2:]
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
    if help_title is not None and not open_help(pid, help_title):
        ok = False
    if not close_window(title):
        print(f"no window titled {title!r} to close", file=sys.stderr)
        ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
