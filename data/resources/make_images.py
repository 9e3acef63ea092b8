#!/usr/bin/env python3
"""Writes the pictures of the resource script that are drawn here rather than
in a paint program: the link cursor (a pointing hand), the program's icon (a
red cross on a white tile) and its documents' icon (a page). Run it again after
changing a drawing; the outputs are kept in images/.

    python3 make_images.py [output folder]
"""
import struct
import sys
from pathlib import Path

# '#' black, '.' white, anything else transparent. The hotspot is the
# fingertip.
HAND = """
     ##
    #..#
    #..#
    #..#
    #..#
    #..###
    #..#..##
    #..#..#.##
 ## #..#..#..#
#..##........#
#...#........#
 #..#........#
  #..........#
  #.........#
   #........#
   #.......#
    #......#
    #......#
    ########
"""
HAND_HOTSPOT = (5, 0)


def cursor(drawing, hotspot, size=32):
    rows = [line for line in drawing.split("\n")[1:-1]]
    xor = [[0] * size for _ in range(size)]
    and_ = [[1] * size for _ in range(size)]
    for y, line in enumerate(rows):
        for x, c in enumerate(line):
            if c == "#":
                and_[y][x] = 0
            elif c == ".":
                and_[y][x] = 0
                xor[y][x] = 1

    def plane(bits):
        out = b""
        for y in reversed(range(size)):  # bottom-up rows
            row = 0
            for x in range(size):
                row = (row << 1) | bits[y][x]
            out += row.to_bytes(size // 8, "big")
        return out

    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    colors = b"\x00\x00\x00\x00\xff\xff\xff\x00"
    image = header + colors + plane(xor) + plane(and_)
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", size, size, 2, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    return directory + entry + image


# 16-colour icons: each character is a palette index ('.' transparent).
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
           (255, 0, 255), (0, 255, 255), (255, 255, 255)]
INDEX = {"k": 0, "r": 9, "R": 1, "g": 8, "s": 7, "w": 15, "b": 4}


def program_icon():
    rows = []
    for y in range(32):
        row = ""
        for x in range(32):
            inside = 2 <= x <= 29 and 2 <= y <= 29
            edge = inside and (x in (2, 29) or y in (2, 29))
            cross = (12 <= x <= 19 and 6 <= y <= 25) or (6 <= x <= 25 and 12 <= y <= 19)
            shadow = (20 <= x <= 20 and 7 <= y <= 26) or (7 <= x <= 26 and y == 20)
            if not inside:
                row += "."
            elif edge:
                row += "g"
            elif cross:
                row += "r"
            elif shadow:
                row += "R"
            else:
                row += "w"
        rows.append(row)
    return rows


def document_icon():
    rows = []
    for y in range(32):
        row = ""
        for x in range(32):
            page = 6 <= x <= 25 and 2 <= y <= 29 and not (x > 19 and y < 2 + (x - 19))
            edge = page and (x in (6, 25) or y in (2, 29) or x - 19 == y - 2)
            line = page and not edge and 10 <= x <= 21 and y in (10, 13, 16, 19, 22)
            if not page:
                row += "."
            elif edge:
                row += "k"
            elif line:
                row += "b"
            elif 10 <= x <= 13 and 24 <= y <= 27:
                row += "r"
            else:
                row += "w"
        rows.append(row)
    return rows


def icon(rows, size=32):
    def plane(bits, bpp):
        out = b""
        for y in reversed(range(size)):  # bottom-up rows
            value = 0
            for x in range(size):
                value = (value << bpp) | bits[y][x]
            out += value.to_bytes(size * bpp // 8, "big")
        return out

    colours = [[INDEX.get(c, 0) for c in row] for row in rows]
    mask = [[1 if c == "." else 0 for c in row] for row in rows]
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    image = header + palette + plane(colours, 4) + plane(mask, 1)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).parent / "images"
    out.mkdir(parents=True, exist_ok=True)
    (out / "link.cur").write_bytes(cursor(HAND, HAND_HOTSPOT))
    (out / "vorna.ico").write_bytes(icon(program_icon()))
    (out / "document.ico").write_bytes(icon(document_icon()))


if __name__ == "__main__":
    main()
