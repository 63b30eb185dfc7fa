#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the program's icon, a stopwatch, as a 32 x 32 XPM in 16 colours."""
import math
import sys

W = H = 32
# The standard 16-colour palette, by the letters used in the picture.
PALETTE = {
    ".": "None", "k": "#000000", "r": "#800000", "g": "#008000", "y": "#808000",
    "b": "#000080", "m": "#800080", "c": "#008080", "s": "#C0C0C0", "d": "#808080",
    "R": "#FF0000", "G": "#00FF00", "Y": "#FFFF00", "B": "#0000FF", "M": "#FF00FF",
    "C": "#00FFFF", "w": "#FFFFFF",
}

px = [["." for _ in range(W)] for _ in range(H)]
cx, cy, radius = 15.5, 17.5, 13.5

for y in range(H):
    for x in range(W):
        d = math.hypot(x - cx, y - cy)
        if d <= radius - 2.2:
            px[y][x] = "w"
        elif d <= radius - 1.0:
            px[y][x] = "b"
        elif d <= radius:
            px[y][x] = "k"

# The crown and the two side buttons.
for y in range(0, 4):
    for x in range(13, 19):
        px[y][x] = "d" if y in (0, 3) or x in (13, 18) else "s"
for (x, y) in [(5, 6), (6, 5), (25, 5), (26, 6)]:
    px[y][x] = "d"

# Hour marks.
for i in range(12):
    a = math.radians(i * 30)
    r0 = radius - 4.5 if i % 3 else radius - 6
    for t in range(0, 3 if i % 3 else 4):
        r = r0 + t * 0.6
        x = round(cx + r * math.sin(a))
        y = round(cy - r * math.cos(a))
        px[y][x] = "k"

def hand(angle_deg, length, colour):
    a = math.radians(angle_deg)
    steps = int(length * 3)
    for s in range(steps + 1):
        r = length * s / steps
        x = round(cx + r * math.sin(a))
        y = round(cy - r * math.cos(a))
        px[y][x] = colour

hand(0, 9.5, "R")
hand(120, 7.5, "R")
for (x, y) in [(15, 17), (16, 17), (15, 18), (16, 18)]:
    px[y][x] = "k"

used = sorted({c for row in px for c in row})
out = ["/* XPM */", "static const char *vornic_icon[] = {", f'"{W} {H} {len(used)} 1",']
out += [f'"{c} c {PALETTE[c]}",' for c in used]
out += [f'"{"".join(row)}",' for row in px]
out[-1] = out[-1].rstrip(",")
out.append("};")
sys.stdout.write("\n".join(out) + "\n")
