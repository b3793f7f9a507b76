"""Reads the X server's window dumps (xwd) and writes them as PNG files, with the standard library only."""

import struct
import zlib

_HEADER = struct.Struct(">25I")


def _shift(mask):
    shift = 0
    while mask and not mask & 1:
        mask >>= 1
        shift += 1
    return shift, mask


def pixels(xwd):
    """(width, height, RGB bytes) of a true-colour ZPixmap dump."""
    fields = _HEADER.unpack_from(xwd)
    header_size, pixmap_format, width, height, byte_order = fields[0], fields[2], fields[4], fields[5], fields[7]
    bits_per_pixel, bytes_per_line, masks, ncolors = fields[11], fields[12], fields[14:17], fields[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("only true-colour ZPixmap dumps are read, not format %d with %d bits"
                         % (pixmap_format, bits_per_pixel))
    data = memoryview(xwd)[header_size + ncolors * 12:]
    step = bits_per_pixel // 8
    endian = "little" if byte_order == 0 else "big"
    shifts = [_shift(m) for m in masks]
    out = bytearray(width * height * 3)
    whole_bytes = all(mask == 255 and shift % 8 == 0 for shift, mask in shifts)
    for y in range(height):
        line = bytes(data[y * bytes_per_line:y * bytes_per_line + width * step])
        base = y * width * 3
        if whole_bytes:
            # The usual layout: each channel is one byte of the pixel, taken by slicing.
            for channel, (shift, _mask) in enumerate(shifts):
                offset = shift // 8 if endian == "little" else step - 1 - shift // 8
                out[base + channel:base + width * 3:3] = line[offset::step]
        else:
            for x in range(width):
                pixel = int.from_bytes(line[x * step:(x + 1) * step], endian)
                for channel, (shift, mask) in enumerate(shifts):
                    out[base + x * 3 + channel] = ((pixel >> shift) & mask) * 255 // mask
    return width, height, bytes(out)


def convert(xwd, png_path):
    """Writes the dump `xwd` (bytes) as an RGB PNG; returns (width, height)."""
    width, height, rgb = pixels(xwd)
    stride = width * 3
    raw = b"".join(b"\0" + rgb[y * stride:(y + 1) * stride] for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(png_path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        out.write(chunk(b"IEND", b""))
    return width, height
