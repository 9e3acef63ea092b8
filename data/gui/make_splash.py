#!/usr/bin/env python3
"""Draws the splash picture of the sample installation, GUI\\Ge\\splachscreen.bmp:
a deep blue field lightening downwards (an 8-bit palette picture), the product's red cross on a white
tile, and a white band below it.

    python3 make_splash.py <output.bmp>
"""
import struct
import sys
from pathlib import Path

WIDTH, HEIGHT = 420, 260


GRADIENT = 224  # palette entries 0..223: the field, top to bottom
WHITE, RED, LIGHT = 250, 251, 252


def palette():
    entries = []
    for i in range(256):
        if i < GRADIENT:
            t = i / (GRADIENT - 1)
            entries.append((int(20 + 60 * t), int(50 + 90 * t), int(120 + 110 * t)))
        elif i == RED:
            entries.append((200, 20, 30))
        elif i == LIGHT:
            entries.append((235, 240, 250))
        else:
            entries.append((255, 255, 255))
    return entries


def pixel(x, y):
    tile = 40 <= x <= 140 and 50 <= y <= 150
    cross = (75 <= x <= 105 and 60 <= y <= 140) or (50 <= x <= 130 and 85 <= y <= 115)
    band = 190 <= y <= 196 and 40 <= x <= WIDTH - 40
    title = 80 <= y <= 120 and 170 <= x <= WIDTH - 40 and (x // 6 + y // 6) % 2 == 0
    if tile:
        return RED if cross else WHITE
    if band:
        return WHITE
    if title:
        return LIGHT
    return y * (GRADIENT - 1) // (HEIGHT - 1)


def main():
    out = Path(sys.argv[1])
    out.parent.mkdir(parents=True, exist_ok=True)
    stride = (WIDTH + 3) & ~3
    rows = bytearray()
    for y in reversed(range(HEIGHT)):  # bottom-up
        row = bytes(pixel(x, y) for x in range(WIDTH))
        rows += row + b"\0" * (stride - WIDTH)
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette())
    header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    offset = 14 + len(header) + len(colours)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    out.write_bytes(file_header + header + colours + rows)


if __name__ == "__main__":
    main()
