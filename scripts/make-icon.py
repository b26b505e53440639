#!/usr/bin/env python3
"""Draws the program icon and writes res/quelto-setup.ico, and its small
sizes as the wizard page's favicon, frontend/dist/assets/icon.ico.

The drawing: a rounded square in a blue gradient holding a white ring with a
short tail (a "Q", for quelto) and a small green dot, the "connected" light.
Pure Python: anti-aliased by sampling each pixel on a 4x4 grid.
"""
import math
import os
import struct

SIZES = (16, 24, 32, 48, 64, 128, 256)


def rounded_square(x, y, r):
    # Signed distance to a square of half-size 0.46 with corner radius r.
    qx, qy = abs(x) - (0.46 - r), abs(y) - (0.46 - r)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - r


def segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def shade(x, y):
    """Colour (r, g, b, a) of the point (x, y) in [-0.5, 0.5]^2."""
    if rounded_square(x, y, 0.12) > 0:
        return (0, 0, 0, 0)
    t = (y + 0.5)  # top to bottom
    base = (int(40 + 20 * t), int(110 - 40 * t), int(230 - 60 * t), 255)
    ring = abs(math.hypot(x + 0.02, y + 0.02) - 0.24) - 0.07
    tail = segment(x, y, 0.10, 0.10, 0.28, 0.28) - 0.065
    if min(ring, tail) < 0:
        return (255, 255, 255, 255)
    if math.hypot(x - 0.27, y + 0.27) < 0.075:
        return (60, 220, 120, 255)
    return base


def render(size):
    n = 4
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) / size - 0.5
                    y = (py + (sy + 0.5) / n) / size - 0.5
                    r, g, b, a = shade(x, y)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            a = acc[3] / (n * n)
            if acc[3] == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(acc[i] / acc[3]) for i in range(3)) + (int(a),))
        rows.append(row)
    return rows


def dib(size, rows):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):  # bottom-up
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)  # alpha carries transparency
    return header + bytes(pixels) + mask


def ico(sizes, images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, img in zip(sizes, images):
        dim = 0 if s == 256 else s
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    return out + b"".join(images)


FAVICON_SIZES = (16, 32, 48)


def main():
    images = {s: dib(s, render(s)) for s in SIZES}
    root = os.path.join(os.path.dirname(__file__), "..")
    for rel, sizes in (("res/quelto-setup.ico", SIZES), ("frontend/dist/assets/icon.ico", FAVICON_SIZES)):
        with open(os.path.join(root, rel), "wb") as f:
            f.write(ico(sizes, [images[s] for s in sizes]))


if __name__ == "__main__":
    main()
