# Writes the 12 frames of loading.gif as SVG (frame number as argument); each frame is rendered to PNG
# and the PNGs are joined into an 8/100 s looping GIF.
import math, sys
k = int(sys.argv[1])
parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">']
for j in range(12):
    a = 2 * math.pi * j / 12 - math.pi / 2
    x, y = 16 + 11 * math.cos(a), 16 + 11 * math.sin(a)
    age = (k - j) % 12
    op = max(0.15, 1.0 - age * 0.09)
    parts.append('<circle cx="%.2f" cy="%.2f" r="2.4" fill="#2e7cc4" fill-opacity="%.2f"/>' % (x, y, op))
parts.append('</svg>')
print(''.join(parts))
