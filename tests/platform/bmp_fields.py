#!/usr/bin/env python3
"""Prints a BMP file's headers, palette and chosen pixels, read with struct.

    bmp_fields.py FILE [X,Y ...]

Lines: "file TYPE SIZE RESERVED1 RESERVED2 OFFSET", "info SIZE WIDTH HEIGHT
PLANES BITS COMPRESSION IMAGESIZE XRES YRES USED IMPORTANT", "palette" and
its entries as BB,GG,RR,XX in file order, then "pixel X Y R G B" for each
point of a 24-bit picture (X, Y from the top left)."""
import struct
import sys

data = open(sys.argv[1], "rb").read()
kind, size, r1, r2, offset = struct.unpack("<2sIHHI", data[:14])
info = struct.unpack("<IiiHHIIiiII", data[14:54])
print("file", kind.decode("latin-1"), size, r1, r2, offset)
print("info", *info)
palette = data[14 + info[0]:offset]
print("palette", *("%02x,%02x,%02x,%02x" % tuple(palette[i:i + 4]) for i in range(0, len(palette), 4)))
width, height, bits = info[1], info[2], info[4]
stride = (width * bits + 31) // 32 * 4
for point in sys.argv[2:]:
    x, y = map(int, point.split(","))
    row = height - 1 - y if height > 0 else y
    b, g, r = data[offset + row * stride + 3 * x:offset + row * stride + 3 * x + 3]
    print("pixel", x, y, r, g, b)
