#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
"""window_icon.py XPROP_OUTPUT IMAGE_DIR: each image of a window's _NET_WM_ICON (the output of
xprop -notype 32c _NET_WM_ICON), which the title bar and the taskbar show, is the image of
the same size in IMAGE_DIR (icotool --extract of the program's icon), pixel for pixel.
Fully transparent pixels match whatever their colour."""
import glob
import struct
import sys
import zlib


def png_rgba(path):
    """The pixels of an 8-bit RGBA PNG, as icotool writes it, row by row."""
    data = open(path, "rb").read()
    pos, idat = 8, b""
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind, chunk = data[pos + 4 : pos + 8], data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", chunk[:10])
            if (depth, colour) != (8, 6):
                sys.exit(f"{path}: not 8-bit RGBA")
        elif kind == b"IDAT":
            idat += chunk
    raw = zlib.decompress(idat)
    stride = width * 4
    pixels, previous, pos = bytearray(), bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1 : pos + 1 + stride])
        pos += 1 + stride
        for x in range(stride):
            left = line[x - 4] if x >= 4 else 0
            up = previous[x]
            corner = previous[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                a, b, c = abs(up - corner), abs(left - corner), abs(left + up - 2 * corner)
                guess = left if a <= b and a <= c else up if b <= c else corner
                line[x] = (line[x] + guess) & 255
        pixels += line
        previous = line
    return width, height, pixels


def main():
    text = open(sys.argv[1]).read()
    if "=" not in text:
        sys.exit("the window has no _NET_WM_ICON")
    values = [int(v) for v in text.split("=", 1)[1].replace(",", " ").split()]
    pos, checked = 0, []
    while pos < len(values):
        width, height = values[pos], values[pos + 1]
        argb = values[pos + 2 : pos + 2 + width * height]
        pos += 2 + width * height
        images = glob.glob(f"{sys.argv[2]}/*_{width}x{height}x32.png")
        if len(images) != 1:
            sys.exit(f"the window's {width}x{height} icon is no size of the program's icon")
        _, _, rgba = png_rgba(images[0])
        for k, value in enumerate(argb):
            red, green, blue, alpha = rgba[4 * k : 4 * k + 4]
            shown = ((value >> 16) & 255, (value >> 8) & 255, value & 255, value >> 24)
            if shown != (red, green, blue, alpha) and not (alpha == 0 and shown[3] == 0):
                sys.exit(f"the window's {width}x{height} icon differs at pixel {k}")
        checked.append(f"{width}x{height}")
    print("the window shows the program's icon at " + ", ".join(checked))


if __name__ == "__main__":
    main()
