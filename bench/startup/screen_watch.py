#!/usr/bin/python3
"""Watches the X server's pixels at the middle of the screen and prints, as
milliseconds since the epoch, when a window first covers it ("mapped") and
when a page's content is drawn there ("content": a row across the middle
shows many colours, where an empty window shows one). Run on the display
under test; it ends after printing both or after the time limit.
"""
import sys
import time

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk  # noqa: E402


def row_colours(root, x, y, width):
    pixbuf = Gdk.pixbuf_get_from_window(root, x, y, width, 1)
    if pixbuf is None:
        return set()
    data = pixbuf.get_pixels()
    step = pixbuf.get_n_channels()
    return {bytes(data[i : i + 3]) for i in range(0, width * step, step)}


def main():
    limit = float(sys.argv[1]) if len(sys.argv) > 1 else 15
    root = Gdk.get_default_root_window()
    width, height = root.get_width(), root.get_height()
    span = 600
    x, y = (width - span) // 2, height // 2
    empty = row_colours(root, x, y, span)
    print("ready", flush=True)
    mapped = None
    begin = time.monotonic()
    while time.monotonic() - begin < limit:
        colours = row_colours(root, x, y, span)
        now = time.time() * 1000
        if mapped is None and colours != empty:
            mapped = now
            print(f"mapped {now:.0f}", flush=True)
        if len(colours) >= 24:
            print(f"content {now:.0f}", flush=True)
            return
        time.sleep(0.005)


if __name__ == "__main__":
    main()
