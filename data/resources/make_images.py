#!/usr/bin/env python3
"""Writes the pictures of the resource script that are drawn here rather than
in a paint program: the link cursor (a pointing hand). Run it again after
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


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).parent / "images"
    out.mkdir(parents=True, exist_ok=True)
    (out / "link.cur").write_bytes(cursor(HAND, HAND_HOTSPOT))


if __name__ == "__main__":
    main()
