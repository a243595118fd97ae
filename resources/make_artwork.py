#!/usr/bin/env python3
"""Draws the selection dialog's banner (294 x 70) and list icon (16 x 16) as
24-bit BMP files.  Run from anywhere; writes beside this script."""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write_bmp(path, width, height, pixel):
    stride = (width * 3 + 3) & ~3
    rows = bytearray()
    for y in range(height - 1, -1, -1):  # bottom row first
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        rows += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + rows)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def coverage(inside, x, y, n=4):
    """Share of an n x n grid of samples in the pixel (x, y) that are inside."""
    hits = sum(inside(x + (i + 0.5) / n, y + (j + 0.5) / n) for i in range(n) for j in range(n))
    return hits / (n * n)


def in_rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def in_round_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def in_circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


NAVY = (16, 52, 96)
SKY = (46, 124, 184)
PAPER = (250, 246, 236)
GOLD = (201, 164, 76)
INK = (120, 128, 140)
SEAL = (192, 48, 40)


def banner(x, y):
    # Deep blue to sky blue, a little lighter towards the top.
    c = mix(NAVY, SKY, x / 293.0)
    c = mix(c, (255, 255, 255), 0.10 * (1 - y / 69.0))
    # Faint concentric arcs on the right, like a guilloche.
    d = math.hypot(x - 300, y - 35)
    if 60 < d < 200 and int(d) % 9 == 0:
        c = mix(c, (255, 255, 255), 0.12)
    # The certificate: a paper card with a gold edge.
    card = coverage(in_round_rect(20, 11, 92, 59, 4), x, y)
    if card:
        inner = coverage(in_round_rect(22, 13, 90, 57, 3), x, y)
        face = PAPER
        for top in (20, 27, 34):  # lines of text
            if 29 <= x < 76 and top <= y < top + 2:
                face = INK
        if 29 <= x < 60 and 41 <= y < 43:
            face = INK
        c = mix(c, mix(GOLD, face, inner), card)
        # The seal with two ribbon ends.
        ribbon = coverage(lambda px, py: (74 <= px < 77 or 80 <= px < 83) and 48 <= py < 60 - (px % 3), x, y)
        c = mix(c, (160, 36, 32), ribbon)
        c = mix(c, SEAL, coverage(in_circle(78.5, 46.5, 7.5), x, y))
        c = mix(c, (236, 150, 130), coverage(lambda px, py: 4.5 <= math.hypot(px - 78.5, py - 46.5) <= 5.5, x, y))
    # A thin light rule under the picture.
    if 63 <= y < 64 and 104 <= x < 284:
        c = mix(c, (255, 255, 255), 0.35)
    return c


ICON_EDGE = (28, 60, 110)


def icon(x, y):
    black = (0, 0, 0)  # transparent
    c = black
    paper = coverage(in_rect(2, 1, 13, 15), x, y)
    if paper:
        edge = 1 - coverage(in_rect(3, 2, 12, 14), x, y)
        face = PAPER
        if 4 <= x < 11 and y in (4, 6, 8):
            face = SKY
        c = mix(face, ICON_EDGE, edge)
    seal = coverage(in_circle(11.5, 11.5, 3.2), x, y)
    if seal:
        c = mix(c if c != black else PAPER, SEAL, seal)
        if seal < 1 and c == black:
            c = SEAL
    return c


if __name__ == "__main__":
    write_bmp(os.path.join(HERE, "banner.bmp"), 294, 70, banner)
    write_bmp(os.path.join(HERE, "cert_icon.bmp"), 16, 16, icon)
