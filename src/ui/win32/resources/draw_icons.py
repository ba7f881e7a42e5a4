#!/usr/bin/env python3
"""Draws the installer's four icons (program, password key, question,
certificate) as 16-colour icons of 16, 32 and 48 pixels. The shapes are
defined on the unit square, so every size comes from the same drawing.
Run it from this folder to remake the .ico files."""
import math
import struct

PALETTE = [  # the 16 colours of the images, as (red, green, blue)
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, DARK_RED, OLIVE, NAVY, SILVER, GREY, RED, YELLOW, BLUE, WHITE = 0, 1, 3, 4, 7, 8, 9, 11, 12, 15
CLEAR = None


def inside_box(x, y, left, top, right, bottom):
    return left <= x < right and top <= y < bottom


def program(x, y):
    """A parcel with a blue arrow pointing into it."""
    if inside_box(x, y, 0.12, 0.42, 0.88, 0.95):
        edge = not inside_box(x, y, 0.16, 0.46, 0.84, 0.91)
        return BLACK if edge else (OLIVE if abs(x - 0.5) < 0.06 else YELLOW)
    shaft = abs(x - 0.5) < 0.09 and 0.04 <= y < 0.30
    head = 0.28 <= y < 0.52 and abs(x - 0.5) < 0.26 - (y - 0.28)
    return BLUE if shaft or head else CLEAR


def password(x, y):
    """A golden key: ring, shaft and two teeth."""
    r = math.hypot(x - 0.30, y - 0.35)
    if r < 0.24:
        if r < 0.09:
            return CLEAR
        return BLACK if r > 0.20 or r < 0.12 else YELLOW
    shaft = 0.46 <= x < 0.92 and 0.31 <= y < 0.41
    teeth = (0.66 <= x < 0.74 or 0.80 <= x < 0.88) and 0.41 <= y < 0.58
    if shaft or teeth:
        edge = not (0.47 <= x < 0.91 and 0.33 <= y < 0.39) and not (teeth and 0.68 <= x < 0.86 and y < 0.56)
        return OLIVE if edge else YELLOW
    return CLEAR


def question(x, y):
    """A blue disc with a white question mark."""
    r = math.hypot(x - 0.5, y - 0.5)
    if r >= 0.47:
        return CLEAR
    if r >= 0.43:
        return NAVY
    arc = math.hypot(x - 0.5, y - 0.38)
    upper = 0.11 <= arc < 0.21 and not (x < 0.5 and y > 0.38)
    stem = abs(x - 0.5) < 0.05 and 0.52 <= y < 0.66
    dot = math.hypot(x - 0.5, y - 0.76) < 0.06
    return WHITE if upper or stem or dot else BLUE


def certificate(x, y):
    """A sheet with lines of text and a red seal."""
    seal = math.hypot(x - 0.70, y - 0.72)
    if seal < 0.19:
        return DARK_RED if seal > 0.15 else RED
    if inside_box(x, y, 0.08, 0.10, 0.92, 0.90):
        if not inside_box(x, y, 0.11, 0.13, 0.89, 0.87):
            return GREY
        line = int((y - 0.22) / 0.12)
        if 0 <= line < 4 and (y - 0.22) % 0.12 < 0.05 and 0.20 <= x < 0.80 - 0.12 * (line == 3):
            return NAVY
        return WHITE
    return CLEAR


def image(draw, size):
    """One icon image: header, palette, colour rows and mask, bottom-up."""
    pixels = [[draw((col + 0.5) / size, (row + 0.5) / size) for col in range(size)] for row in range(size)]
    colour_rows, mask_rows = b"", b""
    for row in reversed(pixels):
        packed = bytearray()
        for col in range(0, size, 2):
            a, b = (row[col] or 0), (row[col + 1] or 0)
            packed.append(a << 4 | b)
        colour_rows += bytes(packed).ljust((size // 2 + 3) & ~3, b"\0")
        bits = 0
        for col in range(size):
            bits = bits << 1 | (row[col] is CLEAR)
        mask_bytes = bits.to_bytes(size // 8, "big")
        mask_rows += mask_bytes.ljust((size // 8 + 3) & ~3, b"\0")
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(colour_rows) + len(mask_rows), 0, 0, 0, 0)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + colour_rows + mask_rows


def icon_file(draw):
    images = [image(draw, size) for size in (16, 32, 48)]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    for size, data in zip((16, 32, 48), images):
        directory += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    return directory + b"".join(images)


for name, draw in (("program", program), ("password", password), ("question", question), ("certificate", certificate)):
    with open(f"{name}.ico", "wb") as out:
        out.write(icon_file(draw))
