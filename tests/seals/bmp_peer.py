#!/usr/bin/env python3
"""An independent reader of BMP files (python's struct): checks the file
header against the file and prints what the headers say.

usage: bmp_peer.py FILE
prints: width height bitcount imagesize offset filesize
        then the palette as rrggbb words in file order (or "-")
"""
import struct
import sys


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    magic, file_size, r1, r2, offset = struct.unpack_from("<2sIHHI", data, 0)
    assert magic == b"BM", "magic"
    assert file_size == len(data), "file size %d of %d bytes" % (file_size, len(data))
    assert r1 == 0 and r2 == 0, "reserved words"
    (info_size, width, height, planes, bit_count, compression, image_size, xres, yres, used,
     important) = struct.unpack_from("<IiiHHIIiiII", data, 14)
    assert info_size == 40 and planes == 1 and compression == 0, "information header"
    assert xres == 0 and yres == 0 and used == 0 and important == 0, "resolution and colours"
    colours = 1 << bit_count if bit_count <= 8 else 0
    assert offset == 14 + 40 + 4 * colours, "offset of the bits"
    row = (width * bit_count + 31) // 32 * 4
    assert image_size == row * abs(height), "image size"
    assert offset + image_size == len(data), "bits reach the end"
    palette = []
    for i in range(colours):
        b, g, r, zero = struct.unpack_from("<BBBB", data, 54 + 4 * i)
        assert zero == 0, "palette entry %d" % i
        palette.append("%02x%02x%02x" % (r, g, b))
    print(width, height, bit_count, image_size, offset, file_size)
    print(" ".join(palette) if palette else "-")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
