#!/usr/bin/env bash
# Draws the bundled sample picture (a dusk landscape) with ImageMagick:
#   tools/make-sample-picture.sh assets/samples/dusk.jpg
set -euo pipefail
out=${1:-assets/samples/dusk.jpg}
convert -size 1280x720 gradient:'#1b1f4a'-'#f08a3c' \
  -fill '#ffd98a' -draw 'circle 900,470 900,400' \
  -fill '#5b2d4f' -draw 'polygon 0,720 0,470 160,380 330,470 520,340 700,460 860,400 1040,480 1280,390 1280,720' \
  -fill '#2c1630' -draw 'polygon 0,720 0,560 200,500 420,580 640,520 880,600 1100,530 1280,580 1280,720' \
  -fill '#120a18' -draw 'polygon 0,720 0,650 300,620 620,680 940,640 1280,670 1280,720' \
  -fill '#fff3c4' -draw 'point 100,60 point 240,120 point 380,40 point 520,150 point 660,70 point 820,30 point 1000,110 point 1180,50' \
  -quality 90 -sampling-factor 2x2 "$out"
