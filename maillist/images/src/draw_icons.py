#!/usr/bin/env python3
"""Draws the sort bar's small icons (order arrows and the drop-down arrow) as PNG files.

Run from maillist/images: python3 src/draw_icons.py
"""
import struct
import zlib


def write_png(path, width, height, pixel):
    rows = b""
    for y in range(height):
        rows += b"\x00" + b"".join(struct.pack("BBBB", *pixel(x, y)) for x in range(width))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
                  + chunk(b"IEND", b""))


def triangle(width, height, top, bottom, colour, pointing_down):
    """A filled triangle between rows top and bottom, full width at its base."""
    def pixel(x, y):
        if y < top or y > bottom:
            return (0, 0, 0, 0)
        step = (y - top) if not pointing_down else (bottom - y)
        half = (step + 0.5) * (width / 2.0) / (bottom - top + 1)
        centre = (width - 1) / 2.0
        return colour + (255,) if abs(x - centre) <= half else (0, 0, 0, 0)
    return pixel


GREY = (0x66, 0x66, 0x66)
# Order arrows beside the sort key: a stem with a head, 10 x 10.
def arrow(pointing_down):
    head = triangle(10, 10, 0, 4, GREY, False) if not pointing_down else triangle(10, 10, 5, 9, GREY, True)

    def pixel(x, y):
        if x in (4, 5) and ((not pointing_down and y >= 4) or (pointing_down and y <= 5)):
            return GREY + (255,)
        return head(x, y)
    return pixel


write_png("icon_sort_down.png", 10, 10, arrow(True))
write_png("icon_sort_up.png", 10, 10, arrow(False))
# The drop-down arrow of the sort bar: 12 x 8.
write_png("icon_search_down74.png", 12, 8, triangle(12, 8, 2, 6, GREY, True))
