#!/usr/bin/env python3
"""kelvoran-render's PNG read back: a valid PNG (chunk CRCs, zlib stream)
of 720x400 pixels whose cells hold the picture's glyph pixels in the VGA
colours: the marked cells on red, the others on the picture's ground."""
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
print("passed")
