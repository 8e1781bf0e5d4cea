#!/usr/bin/env python3
"""Makes a Windows .ico of 16-colour images from a text drawing (see src/platform/windows_icon.txt).

usage: make_icon.py DRAWING OUTPUT.ico

Each image is stored as Windows keeps a 16-colour icon: a BITMAPINFOHEADER, the 16 PC
colours, the pixels at 4 bits, bottom row first, and the 1-bit transparency mask.
"""
import struct
import sys

# The PC's 16 text colours, as the program's screens use them.
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]
TRANSPARENT = "."


def read_drawings(path):
    """The drawings of the file as (size, rows), in the file's order."""
    drawings = []
    with open(path, encoding="ascii") as source:
        for number, line in enumerate(source, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if line.startswith("size "):
                drawings.append((int(line[5:]), []))
                continue
            if not drawings:
                sys.exit(f"{path}:{number}: a pixel row before any 'size N' line")
            size, rows = drawings[-1]
            if len(line) != size or any(c not in "0123456789abcdef" + TRANSPARENT for c in line):
                sys.exit(f"{path}:{number}: not {size} pixels of 0-9, a-f or '.'")
            rows.append(line)
    for size, rows in drawings:
        if len(rows) != size:
            sys.exit(f"{path}: the {size} x {size} drawing has {len(rows)} rows")
    if not drawings:
        sys.exit(f"{path}: no drawing")
    return drawings


def padded(row_bytes):
    return row_bytes + b"\0" * (-len(row_bytes) % 4)


def image(size, rows):
    """One icon image: header, palette, 4-bit pixels and mask, rows bottom-up."""
    pixels = b""
    mask = b""
    for row in reversed(rows):
        colours = [0 if c == TRANSPARENT else int(c, 16) for c in row]
        pixels += padded(bytes(colours[i] << 4 | colours[i + 1] for i in range(0, size, 2)))
        bits = [1 if c == TRANSPARENT else 0 for c in row]
        mask += padded(bytes(
            sum(bit << (7 - j) for j, bit in enumerate(bits[i:i + 8])) for i in range(0, size, 8)))
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 4, 0, len(pixels) + len(mask),
                         0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + pixels + mask


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_icon.py DRAWING OUTPUT.ico")
    images = [(size, image(size, rows)) for size, rows in read_drawings(sys.argv[1])]
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for size, data in images:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 16, 0, 1, 4, len(data),
                                 offset)
        offset += len(data)
    with open(sys.argv[2], "wb") as out:
        out.write(directory + b"".join(data for _, data in images))


if __name__ == "__main__":
    main()
