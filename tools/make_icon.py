#!/usr/bin/env python3
"""Makes a Windows .ico from a text drawing (see src/platform/windows_icon.txt).

usage: make_icon.py DRAWING OUTPUT.ico

Images of 32 pixels or fewer are stored as Windows keeps a 16-colour icon: a
BITMAPINFOHEADER, the 16 PC colours, the pixels at 4 bits, bottom row first, and the 1-bit
transparency mask. Larger ones are in 32-bit colour with an alpha channel, so that
Explorer's large views show them without scaling a small one up: a 32-bit bitmap with its
mask, and at 256 pixels a PNG image, which is how Windows keeps those.
"""
import struct
import sys
import zlib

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
                words = line.split()
                if len(words) == 4 and words[2] == "from":
                    # "size N from M": the M x M drawing, each pixel N / M pixels square.
                    size, small = int(words[1]), int(words[3])
                    found = [rows for n, rows in drawings if n == small]
                    if not found or size % small:
                        sys.exit(f"{path}:{number}: no {small} x {small} drawing above that "
                                 f"{size} is a multiple of")
                    factor = size // small
                    drawings.append((size, [
                        "".join(c * factor for c in row) for row in found[0]
                        for _ in range(factor)]))
                    continue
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
    for row in reversed(rows):
        colours = [0 if c == TRANSPARENT else int(c, 16) for c in row]
        pixels += padded(bytes(colours[i] << 4 | colours[i + 1] for i in range(0, size, 2)))
    mask = mask_of(rows, size)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 4, 0, len(pixels) + len(mask),
                         0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + pixels + mask


def rgba(c):
    return (0, 0, 0, 0) if c == TRANSPARENT else PALETTE[int(c, 16)] + (255,)


def mask_of(rows, size):
    mask = b""
    for row in reversed(rows):
        bits = [1 if c == TRANSPARENT else 0 for c in row]
        mask += padded(bytes(
            sum(bit << (7 - j) for j, bit in enumerate(bits[i:i + 8])) for i in range(0, size, 8)))
    return mask


def true_colour_image(size, rows):
    """A 32-bit image with alpha: header, BGRA pixels and mask, rows bottom-up."""
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows)
                      for r, g, b, a in map(rgba, row))
    mask = mask_of(rows, size)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, len(pixels) + len(mask),
                         0, 0, 0, 0)
    return header + pixels + mask


def png_image(size, rows):
    """An RGBA PNG, rows top-down, each with filter type 0."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))
    raw = b"".join(b"\0" + b"".join(bytes(rgba(c)) for c in row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def encoded(size, rows):
    """(bits per pixel, the image's bytes) as Windows keeps an icon of that size."""
    if size <= 32:
        return 4, image(size, rows)
    if size < 256:
        return 32, true_colour_image(size, rows)
    return 32, png_image(size, rows)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_icon.py DRAWING OUTPUT.ico")
    images = [(size, *encoded(size, rows)) for size, rows in read_drawings(sys.argv[1])]
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for size, bits, data in images:
        # The colour count is 0 for more than 8 bits per pixel; a size of 256 is written 0.
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 16 if bits == 4 else 0, 0,
                                 1, bits, len(data), offset)
        offset += len(data)
    with open(sys.argv[2], "wb") as out:
        out.write(directory + b"".join(data for _, _, data in images))


if __name__ == "__main__":
    main()
