#!/usr/bin/env python3
"""Writes the status icons of the web root (up.gif, offline.gif, down.gif, and notanswering.gif for a
Corvane whose process is there but does not answer): coloured discs of 18 by 18 pixels on a
transparent ground. Run from the repository's top folder; the GIFs are committed."""
import struct


def disc_gif(path, rgb, size=18):
    palette = bytes([255, 255, 255]) + bytes(rgb) + bytes(6)
    centre = (size - 1) / 2
    radius = size / 2 - 1
    pixels = [1 if (x - centre) ** 2 + (y - centre) ** 2 <= radius * radius else 0
              for y in range(size) for x in range(size)]
    # A clear code before every pixel keeps the code table, and so the code width, from growing.
    codes = []
    for pixel in pixels:
        codes += [4, pixel]
    codes.append(5)
    bits = nbits = 0
    data = bytearray()
    for code in codes:
        bits |= code << nbits
        nbits += 3
        while nbits >= 8:
            data.append(bits & 255)
            bits >>= 8
            nbits -= 8
    if nbits:
        data.append(bits & 255)
    blocks = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        blocks.append(len(chunk))
        blocks += chunk
    blocks.append(0)
    gif = b'GIF89a' + struct.pack('<HHBBB', size, size, 0x81, 0, 0) + palette
    gif += b'\x21\xf9\x04\x01\x00\x00\x00\x00'  # colour 0 is transparent
    gif += b'\x2c' + struct.pack('<HHHHB', 0, 0, size, size, 0) + b'\x02' + bytes(blocks) + b'\x3b'
    with open(path, 'wb') as out:
        out.write(gif)


disc_gif('web/up.gif', (42, 157, 42))
disc_gif('web/offline.gif', (224, 176, 0))
disc_gif('web/down.gif', (200, 40, 40))
# Grey: neither up nor down; 4.5:1 against the page's white, as the others' titles carry the words.
disc_gif('web/notanswering.gif', (118, 118, 118))
