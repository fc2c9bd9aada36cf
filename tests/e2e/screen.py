#!/usr/bin/python3
# Waits on what the program shows, read through the accessibility tree (AT-SPI), as a screen
# reader reads it: the end-to-end run's way to wait on a condition instead of a fixed time.
#   screen.py shows TEXT [SECONDS]   until a showing node's name or text contains TEXT
#   screen.py gone TEXT [SECONDS]    until no showing node's name or text contains TEXT
#   screen.py focus TEXT [SECONDS]   until the focused node's name or text contains TEXT
# Exits 0 when the condition holds, 1 when the time runs out (printing what was showing).
import sys
import time

import pyatspi


def nodes(acc, depth=0):
    try:
        state = acc.getState()
        if depth > 1 and not state.contains(pyatspi.STATE_SHOWING):
            return
        text = ""
        try:
            t = acc.queryText()
            text = t.getText(0, min(t.characterCount, 400))
        except Exception:
            pass
        yield (acc.name or ""), text, state.contains(pyatspi.STATE_FOCUSED)
        for i in range(acc.childCount):
            yield from nodes(acc.getChildAtIndex(i), depth + 1)
    except Exception:
        return


def program():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and "quillmart" in (app.name or "").lower():
            return app
    return None


def main():
    mode, wanted = sys.argv[1], sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 20
    deadline = time.monotonic() + seconds
    seen = []
    while True:
        app = program()
        seen = list(nodes(app)) if app is not None else []
        matches = [n for n in seen if wanted in n[0] or wanted in n[1]]
        if mode == "shows" and matches:
            return 0
        if mode == "gone" and app is not None and not matches:
            return 0
        if mode == "focus" and any(focused for _, _, focused in matches):
            return 0
        if time.monotonic() > deadline:
            print(f"screen.py: timed out waiting for {mode} {wanted!r}; showing:", file=sys.stderr)
            for name, text, focused in seen[:80]:
                print(f"  {name!r} {text[:60]!r}{' (focus)' if focused else ''}", file=sys.stderr)
            return 1
        time.sleep(0.1)


if __name__ == "__main__":
    sys.exit(main())
