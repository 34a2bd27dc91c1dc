#!/usr/bin/env bash
# Renders the program's artwork from the SVG drawings in assets/art into
# assets/art/rendered (logos, flags, buttons, the hand cursor, the program icon
# and the example pictures). Run from anywhere; running it again gives the same
# files.
#   tools/make-artwork.sh
#   QVN=path/to/qvn tools/make-artwork.sh     (default: build/native/src/qvn)
#
# Needs rsvg-convert (librsvg2-bin), icotool (icoutils), the fonts DejaVu Sans
# (fonts-dejavu-core), P052 and Nimbus Sans (fonts-urw-base35), and the qvn
# command-line tool, which cuts the example pictures into game tiles and puts
# them back together, as the program does.
set -euo pipefail
cd "$(dirname "$0")/.."

src=assets/art
out=assets/art/rendered
qvn=${QVN:-build/native/src/qvn}

fail() { echo "make-artwork: $*" >&2; exit 1; }

for tool in rsvg-convert icotool; do
  command -v "$tool" >/dev/null || fail "$tool is missing (apt-get install librsvg2-bin icoutils)"
done
[ -x "$qvn" ] || fail "the qvn tool is missing at '$qvn': build it (cmake --build --preset native) or set QVN"
if command -v fc-list >/dev/null; then
  for font in "DejaVu Sans:bold" "P052:bold" "Nimbus Sans:bold"; do
    fc-list -q "$font" || fail "font '$font' is missing (apt-get install fonts-dejavu-core fonts-urw-base35)"
  done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# check FILE WIDTH HEIGHT: the picture has exactly that size.
check() {
  local line
  line=$("$qvn" info "$1") || fail "cannot read $1"
  case "$line" in
    *", $2x$3, "*) ;;
    *) fail "$1 should be $2x$3: $line" ;;
  esac
}

# render SVG PNG WIDTH HEIGHT
render() {
  rsvg-convert --width "$3" --height "$4" --output "$2" "$1"
  check "$2" "$3" "$4"
}

# Pictures the program shows as they are.
while read -r name width height; do
  render "$src/$name.svg" "$out/$name.png" "$width" "$height"
  echo "$out/$name.png ${width}x$height"
done <<'EOF'
logo-banner  200 39
logo-circle  375 375
sponsor      243 50
donate       64  64
flag-es      128 128
flag-us      128 128
info         64  64
close        64  64
magnifier    16  16
gear         32  32
EOF

# Program icon: 48 and 32 from the emblem, 16 from its simplified drawing.
render "$src/emblem.svg" "$work/icon-48.png" 48 48
render "$src/emblem.svg" "$work/icon-32.png" 32 32
render "$src/emblem-16.svg" "$work/icon-16.png" 16 16
icotool --create --output="$out/Quorvane.ico" "$work/icon-16.png" "$work/icon-32.png" "$work/icon-48.png"
echo "$out/Quorvane.ico 16x16 32x32 48x48"

# Hand cursor; the hot spot is the top pixel of the finger tip (see hand.svg).
hot_x=11 hot_y=1
render "$src/hand.svg" "$work/hand.png" 32 32
icotool --create --cursor --hotspot-x=$hot_x --hotspot-y=$hot_y --output="$out/hand.cur" "$work/hand.png"
echo "$out/hand.cur 32x32, hot spot ($hot_x, $hot_y)"

# Example pictures, made into game tiles and reassembled by qvn.
while read -r kind width height; do
  render "$src/example-$kind.svg" "$work/$kind.png" "$width" "$height"
  mkdir -p "$work/$kind"
  "$qvn" make "$kind" "$work/$kind.png" -o "$work/$kind" >/dev/null
  "$qvn" preview "$kind" "$work/$kind" -o "$out/example-$kind.jpg" >/dev/null
  check "$out/example-$kind.jpg" "$width" "$height"
  echo "$out/example-$kind.jpg ${width}x$height"
done <<'EOF'
headboard 800  69
loading1  1280 735
loading2  1280 735
footer    800  100
load      800  600
EOF
