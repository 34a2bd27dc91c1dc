#!/usr/bin/env bash
# Draws the README's pair of title-screen previews at 1920x1080: a 4:3 picture
# of circles made for the client's own 1280x1024 basis (stretched wide by the
# client), and made --for 1920x1080 (round). Needs a native build of qvn.
set -euo pipefail
cd "$(dirname "$0")/.."
qvn=build/native/src/qvn
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/circles.bmp" <<'PY'
import math, struct, sys
W, H = 1600, 1200
discs = [(400, 300, 150), (800, 600, 260), (1200, 300, 150), (400, 900, 150), (1200, 900, 150)]
row = (W * 3 + 3) // 4 * 4
data = bytearray()
for y in range(H - 1, -1, -1):
    line = bytearray()
    for x in range(W):
        inside = any(math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= r for cx, cy, r in discs)
        grid = x % 100 < 4 or y % 100 < 4
        line += bytes((40, 140, 230) if inside else (70, 70, 70) if grid else (235, 235, 235))
    data += line + b"\0" * (row - W * 3)
header = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54) + struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(header + data)
PY
"$qvn" make screen "$work/circles.bmp" --fit crop -o "$work/basis" >/dev/null
"$qvn" preview screen "$work/basis" --size 1920x1080 -o docs/widescreen-before.png --force >/dev/null
"$qvn" make screen "$work/circles.bmp" --fit crop --for 1920x1080 -o "$work/wide" >/dev/null
"$qvn" preview screen "$work/wide" --size 1920x1080 -o docs/widescreen-after.png --force >/dev/null
ls -l docs/widescreen-before.png docs/widescreen-after.png
