#!/usr/bin/env python3
"""Writes DEMO.NFO: a designed title page followed by a few hundred bytes of database."""
import os

ROWS, COLS = 18, 34
page = [[(0x20, 0x07) for _ in range(COLS)] for _ in range(ROWS)]

def put(r, c, text, attr):
    for i, ch in enumerate(text):
        page[r][c + i] = (ch if isinstance(ch, int) else ord(ch), attr)

def frame(left, top, right, bottom, attr, double):
    tl, tr, bl, br, h, v = (0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA) if double else (0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3)
    put(top, left, [tl] + [h] * (right - left - 1) + [tr], attr)
    put(bottom, left, [bl] + [h] * (right - left - 1) + [br], attr)
    for r in range(top + 1, bottom):
        page[r][left] = (v, attr)
        page[r][right] = (v, attr)

for r in range(ROWS):
    for c in range(COLS):
        page[r][c] = (0x20, 0x17)            # white on blue
frame(0, 0, 33, 17, 0x1E, True)              # yellow double frame
put(2, 5, "CORVANET  DATABASE", 0x1F)
put(3, 5, [0xC4] * 18, 0x1B)
put(5, 4, "Library of Old Maps", 0x1A)
frame(3, 7, 30, 11, 0x13, False)
put(8, 5, "Catalogue 1987 - 1993", 0x17)
put(9, 5, "Entries:  4 812", 0x17)
put(10, 5, [0xB0] * 8 + [0xB1] * 8 + [0xB2] * 8, 0x19)
put(13, 8, "Press any key", 0x9C)        # blinking light red on blue
put(15, 3, [0x03, 0x20], 0x1C)
put(15, 6, "Pelko Software", 0x1E)
put(15, 29, [0x0E], 0x1D)

data = bytearray()
for r in page:
    for g, a in r:
        data += bytes((g, a))
assert len(data) == 1224
records = b"".join(b"MAP%05d|Sheet %d of the county survey|1%03d\r\n" % (i, i, 900 + i) for i in range(8))
data += records
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "DEMO.NFO"), "wb") as out:
    out.write(data)
print(len(data), "bytes")
