#!/usr/bin/env python3
"""Draws the editor's six toolbar and window images (24 x 24, RGBA PNG) from simple shapes.

Run from this folder: python3 draw_images.py. The PNG files it writes are committed beside it.
"""
import math
import struct
import zlib

SIZE = 24
SAMPLES = 4  # per axis, for smooth edges


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def render(shapes):
    """shapes: list of (inside(x, y) -> bool, (r, g, b)); later shapes paint over earlier ones."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    colour = None
                    for inside, rgb in shapes:
                        if inside(x, y):
                            colour = rgb
                    if colour:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = SAMPLES * SAMPLES
            if acc[3]:
                row.append((round(acc[0] / acc[3]), round(acc[1] / acc[3]),
                            round(acc[2] / acc[3]), round(255 * acc[3] / n)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 <= math.hypot(x - cx, y - cy) < r1


def disc(cx, cy, r):
    return ring(cx, cy, 0, r)


def segment(ax, ay, bx, by, width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) < width / 2
    return inside


def triangle(p, q, r):
    def side(a, b, x, y):
        return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])

    def inside(x, y):
        s = [side(p, q, x, y), side(q, r, x, y), side(r, p, x, y)]
        return all(v >= 0 for v in s) or all(v <= 0 for v in s)
    return inside


def arc(cx, cy, r0, r1, start, end):
    """A ring between two angles in degrees, counter-clockwise from the right, y pointing up."""
    def inside(x, y):
        if not r0 <= math.hypot(x - cx, y - cy) < r1:
            return False
        angle = math.degrees(math.atan2(cy - y, x - cx)) % 360
        return start <= angle <= end
    return inside


BLUE = (40, 90, 170)
GREEN = (40, 140, 60)
DARK = (60, 60, 60)
PAPER = (250, 250, 250)
BROWN = (150, 100, 50)
GLASS = (190, 220, 240)

IMAGES = {
    # A shared variable: a node with three links to smaller nodes.
    "NetVar.png": [
        (segment(12, 12, 4, 5, 2), DARK), (segment(12, 12, 20, 5, 2), DARK),
        (segment(12, 12, 12, 21, 2), DARK),
        (disc(12, 12, 5), BLUE), (disc(4, 5, 3), GREEN), (disc(20, 5, 3), GREEN),
        (disc(12, 20, 3), GREEN),
    ],
    # Undo: an arc turning back to the left, with its head.
    "Undo.png": [
        (arc(13, 14, 5, 8, 0, 180), BLUE),
        (triangle((1, 13), (11, 13), (6, 20)), BLUE),
    ],
    # Redo: the mirror image.
    "Redo.png": [
        (arc(11, 14, 5, 8, 0, 180), BLUE),
        (triangle((13, 13), (23, 13), (18, 20)), BLUE),
    ],
    # Copy: two overlapping sheets.
    "Copy.png": [
        (rect(3, 3, 15, 17), DARK), (rect(4, 4, 14, 16), PAPER),
        (rect(9, 8, 21, 22), DARK), (rect(10, 9, 20, 21), PAPER),
        (rect(12, 12, 18, 13), DARK), (rect(12, 15, 18, 16), DARK), (rect(12, 18, 16, 19), DARK),
    ],
    # Paste: a clipboard with a sheet on it.
    "Paste.png": [
        (rect(3, 4, 19, 23), BROWN), (rect(8, 2, 14, 6), DARK),
        (rect(10, 9, 22, 22), DARK), (rect(11, 10, 21, 21), PAPER),
        (rect(13, 13, 19, 14), DARK), (rect(13, 16, 19, 17), DARK),
    ],
    # Find: a magnifying glass.
    "Find.png": [
        (disc(9, 9, 6), GLASS), (ring(9, 9, 5, 7), DARK),
        (segment(14, 14, 21, 21, 3.5), DARK),
    ],
}

if __name__ == "__main__":
    for name, shapes in IMAGES.items():
        png(name, render(shapes))
