#!/usr/bin/env python3
"""Draws the splash picture of the sample installation, GUI\\Ge\\splachscreen.bmp:
a deep blue field lightening downwards, the product's red cross on a white
tile, and a white band below it.

    python3 make_splash.py <output.bmp>
"""
import struct
import sys
from pathlib import Path

WIDTH, HEIGHT = 420, 260


def pixel(x, y):
    tile = 40 <= x <= 140 and 50 <= y <= 150
    cross = (75 <= x <= 105 and 60 <= y <= 140) or (50 <= x <= 130 and 85 <= y <= 115)
    band = 190 <= y <= 196 and 40 <= x <= WIDTH - 40
    title = 80 <= y <= 120 and 170 <= x <= WIDTH - 40 and (x // 6 + y // 6) % 2 == 0
    if tile:
        return (200, 20, 30) if cross else (255, 255, 255)
    if band:
        return (255, 255, 255)
    if title:
        return (235, 240, 250)
    t = y / (HEIGHT - 1)
    return (int(20 + 60 * t), int(50 + 90 * t), int(120 + 110 * t))


def main():
    out = Path(sys.argv[1])
    out.parent.mkdir(parents=True, exist_ok=True)
    stride = (WIDTH * 3 + 3) & ~3
    rows = bytearray()
    for y in reversed(range(HEIGHT)):  # bottom-up
        row = bytearray()
        for x in range(WIDTH):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - WIDTH * 3)
        rows += row
    header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(rows), 0, 0, 14 + len(header))
    out.write_bytes(file_header + header + rows)


if __name__ == "__main__":
    main()
