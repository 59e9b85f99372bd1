"""Screenshots of X windows for the window tests: xwd's dump read into
RGB rows, written as PNG when a picture is wanted (python3 alone, no
imaging library)."""
import struct
import subprocess
import zlib


class Shot:
    """A picture: width, height and rows of (r, g, b) byte triples."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb  # bytes, 3 per pixel, row by row

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        r, g, b = self.rgb[i:i + 3]
        return r << 16 | g << 8 | b

    def save_png(self, path):
        raw = b"".join(b"\0" + self.rgb[y * self.width * 3:(y + 1) * self.width * 3]
                       for y in range(self.height))

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data
                    + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            f.write(chunk(b"IEND", b""))


def parse_xwd(data):
    """A ZPixmap dump of 16, 24 or 32 bits a pixel, as Xvfb gives it;
    channels of fewer than 8 bits are spread over 0 to 255."""
    fields = struct.unpack(">25I", data[:100])
    header_size = fields[0]
    pixmap_format, depth, width, height = fields[2], fields[3], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
    ncolors = fields[19]
    if pixmap_format != 2 or bits_per_pixel not in (16, 24, 32) or depth < 16:
        raise ValueError("unexpected xwd format %d, %d bits, depth %d" % (pixmap_format, bits_per_pixel, depth))
    start = header_size + ncolors * 12
    step = bits_per_pixel // 8
    order = "<" if byte_order == 0 else ">"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    if step == 4 and (red_mask, green_mask, blue_mask) == (0xFF0000, 0xFF00, 0xFF):
        # The usual 24-bit display: each channel a byte of its own, taken
        # by slicing rather than pixel by pixel (a shot in milliseconds,
        # not in a second, which a loaded machine makes several).
        at = (2, 1, 0) if byte_order == 0 else (1, 2, 3)
        out = bytearray(width * height * 3)
        for y in range(height):
            line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * 4]
            row = y * width * 3
            for i, a in enumerate(at):
                out[row + i:row + width * 3:3] = line[a::4]
        return Shot(width, height, bytes(out))
    channels = [(mask, shift(mask), mask >> shift(mask)) for mask in (red_mask, green_mask, blue_mask)]
    out = bytearray(width * height * 3)
    o = 0
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * step]
        if step == 4:
            values = struct.unpack(order + "%dI" % width, line)
        elif step == 2:
            values = struct.unpack(order + "%dH" % width, line)
        else:
            values = [int.from_bytes(line[i:i + 3], "little" if byte_order == 0 else "big")
                      for i in range(0, len(line), 3)]
        for v in values:
            for i, (mask, at, top) in enumerate(channels):
                out[o + i] = ((v & mask) >> at) * 255 // top
            o += 3
    return Shot(width, height, bytes(out))


def shoot(display, window_id):
    data = subprocess.run(["xwd", "-silent", "-id", str(window_id)], check=True, capture_output=True,
                          env={"DISPLAY": display}, timeout=20).stdout
    return parse_xwd(data)
