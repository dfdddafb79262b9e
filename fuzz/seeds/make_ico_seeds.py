#!/usr/bin/env python3
"""Writes the ICO reader's fuzzing seeds into ico/: small valid icons of every depth and a
few broken ones. Run from anywhere; existing seeds of the same names are replaced."""

import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ico")


def row_bytes(width, bits):
    return ((width * bits + 7) // 8 + 3) & ~3


def image(width, height, bits, header_size=40, stored_height=None, alpha=None, and_mask=True):
    """A BMP image for an icon entry with a simple pattern in every depth."""
    out = struct.pack("<IiiHHIIiiII", header_size, width,
                      2 * height if stored_height is None else stored_height,
                      1, bits, 0, 0, 0, 0, 0, 0)
    if bits <= 8:
        for i in range(1 << bits):
            out += bytes(((i * 37) & 255, (i * 91) & 255, (i * 53) & 255, 0))
    for y in range(height):
        row = bytearray(row_bytes(width, bits))
        for x in range(width):
            v = (x * 7 + y * 3) & 255
            if bits == 1:
                row[x // 8] |= ((x + y) & 1) << (7 - x % 8)
            elif bits == 4:
                row[x // 2] |= (v & 15) << (4 if x % 2 == 0 else 0)
            elif bits == 8:
                row[x] = v
            elif bits == 16:
                struct.pack_into("<H", row, 2 * x, (v * 129) & 0x7FFF)
            elif bits == 24:
                row[3 * x:3 * x + 3] = bytes((v, 255 - v, x & 255))
            elif bits == 32:
                a = 255 if alpha is None else alpha(x, y)
                row[4 * x:4 * x + 4] = bytes((v, 255 - v, y & 255, a))
        out += bytes(row)
    if and_mask:
        for y in range(height):
            row = bytearray(row_bytes(width, 1))
            for x in range(width):
                if x < 2 or y < 2:
                    row[x // 8] |= 0x80 >> (x % 8)
            out += bytes(row)
    return out


def png(width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes((10, 20, 30, 255)) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def ico(entries, count=None, fields=None):
    """entries: (width, height, bits, data); fields: per entry (size, offset) overrides."""
    out = struct.pack("<HHH", 0, 1, len(entries) if count is None else count)
    offset = 6 + 16 * len(entries)
    for i, (w, h, bits, data) in enumerate(entries):
        size, at = len(data), offset
        if fields and fields[i]:
            size, at = fields[i]
        out += struct.pack("<BBBBHHII", w & 255, h & 255, 0, 0, 1, bits, size, at)
        offset += len(data)
    return out + b"".join(e[3] for e in entries)


def entry(width, height, bits, **options):
    return (width, height, bits, image(width, height, bits, **options))


def many_entries_one_image(count):
    """A directory whose entries all point at one 256 by 256 image."""
    data = image(256, 256, 1)
    out = struct.pack("<HHH", 0, 1, count)
    for _ in range(count):
        out += struct.pack("<BBBBHHII", 0, 0, 2, 0, 1, 1, len(data), 6 + 16 * count)
    return out + data


SEEDS = {
    "valid-16-1bit.ico": ico([entry(16, 16, 1)]),
    "valid-16-4bit.ico": ico([entry(16, 16, 4)]),
    "valid-16-8bit.ico": ico([entry(16, 16, 8)]),
    "valid-16-16bit.ico": ico([entry(16, 16, 16)]),
    "valid-16-24bit.ico": ico([entry(16, 16, 24)]),
    "valid-16-32bit-alpha.ico": ico([entry(16, 16, 32, alpha=lambda x, y: (x * 16) & 255)]),
    "valid-16-32bit-opaque.ico": ico([entry(16, 16, 32)]),
    "valid-odd-widths.ico": ico([entry(20, 3, 1), entry(3, 5, 4), entry(5, 2, 24)]),
    "valid-multi.ico": ico([entry(32, 32, 8), entry(16, 16, 4), entry(16, 16, 32, alpha=lambda x, y: 255 - x)]),
    "valid-header-108.ico": ico([entry(16, 16, 8, header_size=108)]),
    "valid-2bit.ico": ico([entry(8, 8, 2)]),
    "png-inside.ico": ico([(16, 16, 32, png(16, 16))]),
    "png-beside-bitmap.ico": ico([(32, 32, 32, png(32, 32)), entry(16, 16, 8)]),
    "broken-zero-count.ico": struct.pack("<HHH", 0, 1, 0),
    "broken-count-too-large.ico": ico([entry(16, 16, 4)], count=40),
    "broken-offset-past-end.ico": ico([entry(16, 16, 8)], fields=[(1128, 0xFFFFFFF0)]),
    "broken-size-past-end.ico": ico([entry(16, 16, 8)], fields=[(0xFFFFFFFF, 22)]),
    "broken-truncated.ico": ico([entry(16, 16, 24)])[:500],
    "broken-huge-width.ico": ico([(0, 0, 8, image(16, 16, 8)[:4] + struct.pack("<I", 0x7FFFFFFF) + image(16, 16, 8)[8:])]),
    "broken-negative-height.ico": ico([entry(16, 16, 8, stored_height=-32)]),
    "broken-no-and-mask.ico": ico([entry(16, 16, 32, and_mask=False)]),
    "many-entries-one-image.ico": many_entries_one_image(20),
    "cursor.cur": struct.pack("<HHH", 0, 2, 1) + ico([entry(16, 16, 4)])[6:],
    "icns.icns": b"icns" + struct.pack(">I", 8),
}


def main():
    os.makedirs(HERE, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
    print(f"{len(SEEDS)} seeds in {HERE}")


if __name__ == "__main__":
    main()
