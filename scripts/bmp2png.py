#!/usr/bin/env python3
"""Turns the probe's screenshot (an uncompressed 24- or 32-bit BMP) into a PNG, optionally cut to a rectangle.

Only Python's standard library: the demo must end with a PNG on any machine, whatever `convert` is there.

    bmp2png.py IN.bmp OUT.png [LEFT,TOP,WIDTH,HEIGHT]
"""
import struct
import sys
import zlib


def read_bmp(path):
    data = open(path, "rb").read()
    if data[:2] != b"BM":
        raise ValueError(f"{path}: not a BMP")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, planes, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits not in (24, 32) or compression not in (0, 3) or width <= 0 or height == 0:
        raise ValueError(f"{path}: {bits}-bit BMP with compression {compression} is not supported")
    bottom_up = height > 0
    height = abs(height)
    stride = (width * bits // 8 + 3) & ~3
    step = bits // 8
    rows = []
    for y in range(height):
        start = offset + (height - 1 - y if bottom_up else y) * stride
        line = data[start:start + width * step]
        if len(line) < width * step:
            raise ValueError(f"{path}: truncated")
        rgb = bytearray(width * 3)
        rgb[0::3] = line[2::step]
        rgb[1::3] = line[1::step]
        rgb[2::3] = line[0::step]
        rows.append(bytes(rgb))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\x00" + row for row in rows)  # filter 0 on every row
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                  + chunk(b"IEND", b""))


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    width, height, rows = read_bmp(argv[1])
    if len(argv) == 4:
        left, top, w, h = (int(v) for v in argv[3].split(","))
        left, top = max(left, 0), max(top, 0)
        w, h = min(w, width - left), min(h, height - top)
        if w <= 0 or h <= 0:
            print(f"rectangle {argv[3]} lies outside the {width} x {height} picture", file=sys.stderr)
            return 1
        rows = [row[left * 3:(left + w) * 3] for row in rows[top:top + h]]
        width, height = w, h
    write_png(argv[2], width, height, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
