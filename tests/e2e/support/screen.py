#!/usr/bin/python3
"""The X server's own pixels, for the end-to-end tests that look at the
screen as a person does (the toolkit's popups are not in any page).

  screen.py shot OUT.png [X Y W H]         the root window, or a box of it, as PNG
  screen.py luminance IN.png X Y W H       median relative luminance (0-1) of a box
  screen.py ink IN.png X Y W H             contrast ratio of a box's text to its ground:
                                           the pixel farthest in luminance from the
                                           median (the ink at a stroke's core) against
                                           the median (the ground, most of the box)
  screen.py changed BEFORE.png OUT.png X Y W H
                                           takes the box as OUT.png; "same" or
                                           "different" from BEFORE.png, a shot of that box
"""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import Gdk, GdkPixbuf  # noqa: E402


def box(pixbuf, x, y, width, height):
    x, y = max(0, x), max(0, y)
    width = min(width, pixbuf.get_width() - x)
    height = min(height, pixbuf.get_height() - y)
    if width <= 0 or height <= 0:
        raise SystemExit(f"box {x},{y} {width}x{height} is off the screen")
    return pixbuf.new_subpixbuf(x, y, width, height)


def linear(channel):
    value = channel / 255
    return value / 12.92 if value <= 0.03928 else ((value + 0.055) / 1.055) ** 2.4


def luminances(pixbuf, every=2):
    pixels = pixbuf.get_pixels()
    stride, channels = pixbuf.get_rowstride(), pixbuf.get_n_channels()
    values = []
    for row in range(0, pixbuf.get_height(), every):
        start = row * stride
        for column in range(0, pixbuf.get_width(), every):
            offset = start + column * channels
            r, g, b = pixels[offset], pixels[offset + 1], pixels[offset + 2]
            values.append(0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b))
    values.sort()
    return values


def median_luminance(pixbuf):
    values = luminances(pixbuf)
    return values[len(values) // 2]


def ink_contrast(pixbuf):
    # Every pixel: a stroke's core is one or two pixels wide.
    values = luminances(pixbuf, every=1)
    ground = values[len(values) // 2]
    ink = max(values, key=lambda value: abs(value - ground))
    light, dark = max(ink, ground), min(ink, ground)
    return (light + 0.05) / (dark + 0.05)


def rows(pixbuf):
    pixels = pixbuf.get_pixels()
    stride = pixbuf.get_rowstride()
    used = pixbuf.get_width() * pixbuf.get_n_channels()
    # A sub-pixbuf shares its parent's rows: only its own part of each counts.
    return [bytes(pixels[row * stride : row * stride + used]) for row in range(pixbuf.get_height())]


def shoot():
    root = Gdk.get_default_root_window()
    return Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height())


def save(pixbuf, path):
    # Light compression: the Tab walk takes a shot per key on a busy machine.
    pixbuf.savev(path, "png", ["compression"], ["1"])


def main(argv):
    command = argv[1]
    if command == "shot":
        shot = shoot()
        if len(argv) == 7:
            shot = box(shot, *map(int, argv[3:7]))
        save(shot, argv[2])
    elif command == "luminance":
        image = GdkPixbuf.Pixbuf.new_from_file(argv[2])
        print(f"{median_luminance(box(image, *map(int, argv[3:7]))):.5f}")
    elif command == "ink":
        image = GdkPixbuf.Pixbuf.new_from_file(argv[2])
        print(f"{ink_contrast(box(image, *map(int, argv[3:7]))):.2f}")
    elif command == "changed":
        before = GdkPixbuf.Pixbuf.new_from_file(argv[2])
        after = box(shoot(), *map(int, argv[4:8]))
        save(after, argv[3])
        print("same" if rows(before) == rows(after) else "different")
    else:
        raise SystemExit(f"unknown command {command}")


if __name__ == "__main__":
    main(sys.argv)
