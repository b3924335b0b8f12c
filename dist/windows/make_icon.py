#!/usr/bin/env python3
"""Makes plorvane.ico, the icon of plorvane.scr, from the program's own picture.

The Linux program renders one single shape (--render, a fixed seed and a
settings file written here) at 256 x 256; the icon holds it at 256, 48, 32
and 16 pixels, each smaller size averaged down from the large one. The
field around the shape becomes transparent.
The 256-pixel image is stored as PNG, the others as 32-bit bitmaps with
their mask, as Windows reads them.

    python3 dist/windows/make_icon.py build/src/plorvane [dist/windows/plorvane.ico]

The result is committed beside this script; run it again only to change the
picture.
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

SIZE = 256
SMALL_SIZES = (48, 32, 16)
SEED = 3
# Line 1 of the settings file: detailf swidth complexy2 complexy tcolor
# nsides sharpf centerf mpattern nwait4 ntimes complexy4 smode2 timebl
# sizeran detran compran smoothran ndarg tcolor2 upalette numcolors hboss:
# one stationary shape almost as wide as the picture, in random colours.
SETTINGS = "20 250 0 3 1 4 3 1 0 0 0 1 1 10 0 0 0 0 0 2 0 3 3"


def render(program, folder):
    """The picture as rows of (red, green, blue), the top row first."""
    with open(os.path.join(folder, "Plorvane.settings"), "wb") as f:
        lines = [SETTINGS, "255", "65280", "16711680"] + ["0"] * 61 + ["3"]
        f.write("".join(line + "\r\n" for line in lines).encode())
    bmp = os.path.join(folder, "icon.bmp")
    env = dict(os.environ, PLORVANE_HOME=folder)
    subprocess.run([program, "--render", bmp, "--size", f"{SIZE}x{SIZE}", "--seed", str(SEED)],
                   env=env, check=True)
    data = open(bmp, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if (width, height, bits) != (SIZE, SIZE, 24):
        sys.exit(f"unexpected picture: {width} x {height}, {bits} bits")
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height):
        base = offset + (height - 1 - y) * stride
        rows.append([(data[base + 3 * x + 2], data[base + 3 * x + 1], data[base + 3 * x])
                     for x in range(width)])
    return rows


def with_alpha(rows):
    """(red, green, blue, alpha) pixels. The field around the shape (black,
    or the border colour under a stationary shape) becomes transparent: the
    pixels of those colours that reach the picture's edge. The outlines
    inside the shape stay."""
    n = len(rows)
    background = {(0, 0, 0), (1, 0, 0)}
    clear = [[False] * n for _ in range(n)]
    todo = [(x, y) for y in range(n) for x in range(n) if x in (0, n - 1) or y in (0, n - 1)]
    while todo:
        x, y = todo.pop()
        if 0 <= x < n and 0 <= y < n and not clear[y][x] and rows[y][x] in background:
            clear[y][x] = True
            todo += [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]
    return [[(r, g, b, 0 if clear[y][x] else 255) for x, (r, g, b) in enumerate(row)] for y, row in enumerate(rows)]


def shrink(pixels, size):
    """Averages the square picture down to size x size, each source pixel
    weighted by the part of it that falls into the target pixel, with the
    colours weighted by their alpha."""
    n = len(pixels)
    scale = n / size
    # For each target column (and row): the source indices and weights.
    spans = []
    for t in range(size):
        lo, hi = t * scale, (t + 1) * scale
        span = []
        i = int(lo)
        while i < hi and i < n:
            w = min(hi, i + 1) - max(lo, i)
            if w > 0:
                span.append((i, w))
            i += 1
        spans.append(span)
    out = []
    for ty in range(size):
        row = []
        for tx in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy, wy in spans[ty]:
                src = pixels[sy]
                for sx, wx in spans[tx]:
                    r, g, b, a = src[sx]
                    w = wx * wy * a
                    acc[0] += r * w
                    acc[1] += g * w
                    acc[2] += b * w
                    acc[3] += wx * wy * a
            area = scale * scale
            alpha = acc[3] / area
            if acc[3] > 0:
                r, g, b = (round(acc[k] / acc[3]) for k in range(3))
            else:
                r = g = b = 0
            row.append((r, g, b, round(alpha)))
        out.append(row)
    return out


def png(pixels):
    size = len(pixels)
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib(pixels):
    """A 32-bit bitmap of the icon format: the header counts the mask's rows
    too; then blue, green, red, alpha rows and the 1-bit mask, both bottom
    row first."""
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes(c for r, g, b, a in row for c in (b, g, r, a)) for row in reversed(pixels))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + colour + bytes(mask)


def ico(images):
    """images: (size, bytes) pairs. A 6-byte header, a 16-byte entry for each
    image, then the images."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, body in images:
        side = 0 if size >= 256 else size  # 0 stands for 256
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(body), offset)
        offset += len(body)
    return out + b"".join(body for _, body in images)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    program = sys.argv[1]
    target = sys.argv[2] if len(sys.argv) == 3 else os.path.join(os.path.dirname(__file__), "plorvane.ico")
    with tempfile.TemporaryDirectory() as folder:
        pixels = with_alpha(render(program, folder))
    images = [(SIZE, png(pixels))] + [(s, dib(shrink(pixels, s))) for s in SMALL_SIZES]
    with open(target, "wb") as f:
        f.write(ico(images))
    print(f"{target}: {', '.join(str(s) for s, _ in images)} pixels")


if __name__ == "__main__":
    main()
