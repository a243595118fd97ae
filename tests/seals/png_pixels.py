#!/usr/bin/env python3
"""Decodes an 8-bit RGBA PNG with zlib alone and prints its pixels.

Output: "WIDTH HEIGHT" on the first line, then one line per row of
"AARRGGBB" words.  Exits 1 for a file that is not such a PNG (bad
signature, chunk CRC, header or filter)."""
import struct
import sys
import zlib


def fail(why):
    print(why, file=sys.stderr)
    sys.exit(1)


def chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("no PNG signature")
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) != crc:
            fail("bad CRC in " + kind.decode("latin-1"))
        yield kind, body
        pos += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def main():
    data = open(sys.argv[1], "rb").read()
    idat = b""
    header = None
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if header is None:
        fail("no IHDR")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 6 or interlace != 0:
        fail("not 8-bit RGBA without interlace: depth %d colour type %d" % (depth, colour))
    raw = zlib.decompress(idat)
    stride = 4 * width
    if len(raw) != height * (stride + 1):
        fail("pixel data of %d bytes" % len(raw))
    print(width, height)
    prior = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = prior[i]
            corner = prior[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                line[i] = (line[i] + paeth(left, up, corner)) & 255
            elif kind != 0:
                fail("filter %d" % kind)
        print(" ".join("%02x%02x%02x%02x" % (line[i + 3], line[i], line[i + 1], line[i + 2])
                       for i in range(0, stride, 4)))
        prior = line


main()
