#!/usr/bin/env python3
"""kelvoran-render's PNG read back: a valid PNG (chunk CRCs, zlib stream)
of 720x400 pixels whose cells hold the picture's glyph pixels in the VGA
colours: the marked cells on red, the others on the picture's ground; and
cells cropped into a square (the browser app's icons), drawn at the largest
whole scale that fits, in the middle, on the ground of the crop's corner."""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

render, data = sys.argv[1], sys.argv[2]
out = os.path.join(tempfile.mkdtemp(), "pole.png")
subprocess.run([render, "--mark", "58,3,20", os.path.join(data, "pole.asc"), out], check=True)
png = open(out, "rb").read()
assert png[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
pos, chunks = 8, {}
while pos < len(png):
    (n,) = struct.unpack(">I", png[pos:pos + 4])
    kind, body = png[pos + 4:pos + 8], png[pos + 8:pos + 8 + n]
    (crc,) = struct.unpack(">I", png[pos + 8 + n:pos + 12 + n])
    assert zlib.crc32(kind + body) == crc, "bad CRC in %s" % kind
    chunks[kind] = body
    pos += 12 + n
w, h = struct.unpack(">II", chunks[b"IHDR"][:8])
assert (w, h) == (720, 400), (w, h)
raw = zlib.decompress(chunks[b"IDAT"])  # checks the stream's Adler-32 too
assert len(raw) == h * (1 + w * 3)


def pixel(x, y):
    p = y * (1 + w * 3) + 1 + x * 3
    return tuple(raw[p:p + 3])


# Column 58 of row 3 is marked: a blank on red; column 1 of row 25 is
# blank black.
assert pixel(57 * 9 + 4, 2 * 16 + 8) == (170, 0, 0), pixel(57 * 9 + 4, 2 * 16 + 8)
assert pixel(4, 24 * 16 + 8) == (0, 0, 0)
# The first line's glyphs are in light grey on black somewhere.
assert (170, 170, 170) in {pixel(x, y) for x in range(w) for y in range(16)}


def read_png(path):
    data = open(path, "rb").read()
    at, parts = 8, {}
    while at < len(data):
        (n,) = struct.unpack(">I", data[at:at + 4])
        parts.setdefault(data[at + 4:at + 8], b"")
        parts[data[at + 4:at + 8]] += data[at + 8:at + 8 + n]
        at += 12 + n
    width, height = struct.unpack(">II", parts[b"IHDR"][:8])
    rows = zlib.decompress(parts[b"IDAT"])
    return width, height, lambda x, y: tuple(rows[y * (1 + width * 3) + 1 + x * 3:][:3])


# The title's leaf (15x10 cells, 135x160 pixels) in green: a scale of 1 in
# 192, of 3 in 512, centred; the rest black, the title's ground.
scratch = tempfile.mkdtemp()
full = os.path.join(scratch, "title.png")
subprocess.run([render, "--fg", "2", os.path.join(data, "kelvoran.asc"), full], check=True)
_, _, title = read_png(full)
for size, scale in ((192, 1), (512, 3)):
    icon = os.path.join(scratch, "icon.png")
    subprocess.run([render, "--fg", "2", "--crop", "4,13,15,10", "--square", str(size),
                    os.path.join(data, "kelvoran.asc"), icon], check=True)
    iw, ih, at = read_png(icon)
    assert (iw, ih) == (size, size), (iw, ih)
    left, top = (size - 135 * scale) // 2, (size - 160 * scale) // 2
    for y in range(size):
        for x in range(size):
            inside = left <= x < left + 135 * scale and top <= y < top + 160 * scale
            want = title(27 + (x - left) // scale, 192 + (y - top) // scale) if inside else (0, 0, 0)
            assert at(x, y) == want, (size, x, y, at(x, y), want)
    assert (0, 170, 0) in {at(x, size // 2) for x in range(size)}, "no leaf in the %d icon" % size
# Cells that cannot fit the square, and a crop past the screen's edge.
for args in (["--crop", "4,13,15,10", "--square", "100"], ["--crop", "70,1,20,5"]):
    r = subprocess.run([render] + args + [os.path.join(data, "kelvoran.asc"), os.path.join(scratch, "no.png")],
                       capture_output=True)
    assert r.returncode == 1 and not os.path.exists(os.path.join(scratch, "no.png")), (args, r)
print("passed")
