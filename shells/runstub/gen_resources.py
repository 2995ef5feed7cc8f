#!/usr/bin/env python3
"""Writes runstub's binary resources: runstub.ico, the application icon in seven sizes, and
application.dkar, an application archive that holds no resources ('RSRC' container, file type
'DKAR', creator 'DRVK'). The host's application builder replaces the archive. Run from this
folder."""
import struct

SIZES = (16, 20, 24, 32, 40, 48, 64)


def icon_image(size: int) -> bytes:
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for y in range(size):
        for x in range(size):
            inside = min(x, y, size - 1 - x, size - 1 - y) >= size // 8
            pixels += bytes((0xB0, 0x60, 0x20, 0xFF)) if inside else bytes((0xF0, 0xF0, 0xF0, 0xFF))
    mask_row = ((size + 31) // 32) * 4
    return header + bytes(pixels) + bytes(mask_row * size)


def write_icon() -> None:
    images = [icon_image(s) for s in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    out += b"".join(images)
    with open("runstub.ico", "wb") as f:
        f.write(out)


def write_archive() -> None:
    map_size = 52 + 4
    header = b"RSRC\r\n" + struct.pack(">h4s4sIIII", 3, b"DKAR", b"DRVK", 32, map_size, 32, 0)
    # The map: a copy of the header, two reserved words, the attributes, the type list's offset
    # and no name list; the type list holds its count less one.
    archive_map = header + struct.pack(">IIIII", 0, 0, 0, 52, 0) + struct.pack(">i", -1)
    with open("application.dkar", "wb") as f:
        f.write(header + archive_map)


if __name__ == "__main__":
    write_icon()
    write_archive()
