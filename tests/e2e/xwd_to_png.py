#!/usr/bin/env python3
# Converts the screen dump of an Xvfb started with -fbdir (an XWD file of
# 24- or 32-bit pixels) into a PNG, so an end-to-end run can be looked at.
# Usage: xwd_to_png.py <Xvfb_screen0> <out.png>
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

if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
