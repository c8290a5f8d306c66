#!/usr/bin/env python3
# Converts the screen dump of an Xvfb started with -fbdir (an XWD file of
# 24- or 32-bit pixels) into a PNG, so an end-to-end run can be looked at.
# Usage: xwd_to_png.py <Xvfb_screen0> <out.png>
#        xwd_to_png.py --bounds <Xvfb_screen0> RRGGBB [tolerance]
#   prints "left top right bottom" of the pixels of that colour (every second
#   pixel looked at; tolerance: the sum of the channels' differences, 39 when
#   not given); exit code 1 when none.
import struct
import sys
import zlib

def main(src, dst):
    data = open(src, "rb").read()
    h = struct.unpack(">25I", data[:100])
    header_size, width, height = h[0], h[4], h[5]
    byte_order, bpp, bpl, ncolors = h[7], h[11], h[12], h[19]
    if bpp not in (24, 32):
        sys.exit("unsupported pixel size %d" % bpp)
    off = header_size + ncolors * 12
    step = bpp // 8
    rows = []
    for y in range(height):
        line = data[off + y * bpl: off + y * bpl + width * step]
        out = bytearray(b"\0")
        for x in range(width):
            p = line[x * step: x * step + 3]
            out += bytes((p[2], p[1], p[0])) if byte_order == 0 else bytes(p[-3:])
        rows.append(bytes(out))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b"")
    open(dst, "wb").write(png)

def bounds(src, colour, tolerance):
    data = open(src, "rb").read()
    h = struct.unpack(">25I", data[:100])
    header_size, width, height = h[0], h[4], h[5]
    byte_order, bpp, bpl, ncolors = h[7], h[11], h[12], h[19]
    if bpp not in (24, 32):
        sys.exit("unsupported pixel size %d" % bpp)
    off = header_size + ncolors * 12
    step = bpp // 8
    want = (int(colour[0:2], 16), int(colour[2:4], 16), int(colour[4:6], 16))
    found = None
    for y in range(0, height, 2):
        line = data[off + y * bpl: off + y * bpl + width * step]
        for x in range(0, width, 2):
            p = line[x * step: x * step + 3]
            rgb = (p[2], p[1], p[0]) if byte_order == 0 else tuple(p[-3:])
            if sum(abs(a - b) for a, b in zip(rgb, want)) <= tolerance:
                found = (x, y, x, y) if not found else (min(found[0], x), min(found[1], y),
                                                         max(found[2], x), max(found[3], y))
    if not found:
        sys.exit(1)
    print("%d %d %d %d" % found)

if __name__ == "__main__":
    if sys.argv[1] == "--bounds":
        bounds(sys.argv[2], sys.argv[3], int(sys.argv[4]) if len(sys.argv) > 4 else 39)
    else:
        main(sys.argv[1], sys.argv[2])
