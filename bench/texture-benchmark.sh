#!/usr/bin/env bash
# Times qvn's conversion of a whole client folder beside the tools a server
# owner would otherwise use on the same files, in interleaved rounds (each
# round runs every command once, so every contender meets the same machine),
# and prints the medians, the ratios and qvn's peak memory:
#   unwrap to the native formats   beside cp -r of the folder
#   unwrap --to png                beside ImageMagick's mogrify -format png of the unwrapped files
#   wrap back, nothing changed     (compares every picture with its container)
#   wrap back from PNG             (the round trip of an edit in PNG)
# The folder is made here, in a client's proportions: 3 parts .ozj (tiles of
# the title scene made from mate-backgrounds' photographs), 1 part .ozt
# (textures of 32 to 256 pixels a side with transparency), a few .ozb, in
# subfolders.
# It also times the largest picture qvn writes, the title screen previewed at
# 7680x4320, as PNG beside the same preview as BMP (which is only copied out).
#   bench/texture-benchmark.sh [CONTAINERS] [ROUNDS]   (default 4000 and 3)
# QVN_BUILD=DIR takes qvn from that build folder (built there) instead of the
# native preset's; QVN_BENCH_FOLDER=DIR keeps the made client folder there
# and takes it from there when it exists.
set -euo pipefail
cd "$(dirname "$0")/.."
containers=${1:-4000}
rounds=${2:-3}
missing=()
for package in imagemagick time mate-backgrounds; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -ne 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
if [ -n "${QVN_BUILD:-}" ]; then
  cmake --build "$QVN_BUILD" --target qvn >/dev/null
  qvn=$(cd "$QVN_BUILD" && pwd)/src/qvn
else
  cmake --preset native >/dev/null
  cmake --build --preset native --target qvn >/dev/null
  qvn=$(pwd)/build/native/src/qvn
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
kept=${QVN_BENCH_FOLDER:-}
if [ -n "$kept" ] && [ -d "$kept/client" ] && [ -d "$kept/tiles" ]; then
  echo "== the client folder kept in $kept"
  cp -r "$kept/client" "$kept/tiles" "$work/"
else
echo "== making a client folder of $containers containers"
# Title-scene tiles from a few photographs: 20 .ozj each.
mkdir -p "$work/tiles"
n=0
for photo in /usr/share/backgrounds/mate/nature/*.jpg; do
  "$qvn" make all "$photo" -o "$work/tiles/$n" --no-backup >/dev/null
  n=$((n + 1))
  [ "$n" -ge 6 ] && break
done
# Textures with transparency and a few palette bitmaps, as pictures to wrap.
python3 - "$work/pictures" "$((containers / 4))" "$((containers / 80 + 1))" <<'PY'
import os, random, struct, sys, zlib
folder, textures, bitmaps = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
random.seed(7)
def png(path, w, h):
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            rows += bytes(((x * 7 + y) & 255, (y * 5) & 255, (x ^ y) & 255, 255 if (x + y) % 9 else (x * y) & 255))
    chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))
def bmp(path, w, h):
    stride = (w + 3) & ~3
    pixels = bytes(((x * 3 + y) & 255) for y in range(h) for x in range(stride))
    palette = b"".join(bytes((i, 255 - i, (i * 7) & 255, 0)) for i in range(256))
    offset = 14 + 40 + len(palette)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    with open(path, "wb") as f: f.write(header + info + palette + pixels)
for i in range(textures):
    sub = os.path.join(folder, "Item" if i % 3 else "Effect", "Sub%d" % (i % 10))
    os.makedirs(sub, exist_ok=True)
    png(os.path.join(sub, "Texture%04d.png" % i), random.choice((32, 64, 128, 256)), random.choice((32, 64, 128, 256)))
for i in range(bitmaps):
    os.makedirs(os.path.join(folder, "Logo"), exist_ok=True)
    bmp(os.path.join(folder, "Logo", "Logo%02d.bmp" % i), 256, 128)
PY
mkdir -p "$work/client"
"$qvn" wrap "$work/pictures" -o "$work/client" >/dev/null
# The tiles under client-like names in folders of their own, until the count is reached.
python3 - "$work/tiles" "$work/client" "$containers" <<'PY'
import os, shutil, sys
tiles, client, wanted = sys.argv[1], sys.argv[2], int(sys.argv[3])
have = sum(len(files) for _, _, files in os.walk(client))
sources = sorted(os.path.join(root, f) for root, _, files in os.walk(tiles) for f in files if f.lower().endswith(".ozj"))
i = 0
while have < wanted:
    sub = os.path.join(client, "Interface%d" % (i // 500))
    os.makedirs(sub, exist_ok=True)
    shutil.copyfile(sources[i % len(sources)], os.path.join(sub, "IMG%05d.OZJ" % i))
    i += 1; have += 1
PY
if [ -n "$kept" ]; then mkdir -p "$kept" && rm -rf "$kept/client" "$kept/tiles" && cp -r "$work/client" "$work/tiles" "$kept/"; fi
fi
echo "   $(find "$work/client" -type f | wc -l) files, $(du -sh "$work/client" | cut -f1)"

# One round: every contender once; each leaves its output behind for the next.
seconds() { /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1 || true; cat "$work/time"; }
declare -A runs memory
for round in $(seq "$rounds"); do
  rm -rf "$work/copy" "$work/native" "$work/png" "$work/magick" "$work/screen.png" "$work/screen.bmp"
  read -r t m < <(seconds cp -r "$work/client" "$work/copy"); runs[cp]+="$t "
  read -r t m < <(seconds "$qvn" unwrap "$work/client" -o "$work/native"); runs[unwrap]+="$t "; memory[unwrap]=$m
  read -r t m < <(seconds "$qvn" unwrap "$work/client" -o "$work/png" --to png); runs[png]+="$t "; memory[png]=$m
  cp -r "$work/native" "$work/magick"
  read -r t m < <(seconds sh -c "find '$work/magick' -type d -exec sh -c 'cd \"\$1\" && ls | grep -qiE \"\\.(jpg|tga|bmp)\$\" && mogrify -format png *.jpg *.JPG *.tga *.bmp 2>/dev/null; true' _ {} \\;")
  runs[mogrify]+="$t "
  read -r t m < <(seconds "$qvn" wrap "$work/native" -o "$work/copy"); runs[wrap]+="$t "; memory[wrap]=$m
  read -r t m < <(seconds "$qvn" wrap "$work/png" -o "$work/copy"); runs[wrappng]+="$t "; memory[wrappng]=$m
  read -r t m < <(seconds "$qvn" preview screen "$work/tiles/0" --size 7680x4320 -o "$work/screen.bmp"); runs[bmp]+="$t "; memory[bmp]=$m
  read -r t m < <(seconds "$qvn" preview screen "$work/tiles/0" --size 7680x4320 -o "$work/screen.png"); runs[screenpng]+="$t "; memory[screenpng]=$m
done
median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
spread() { tr ' ' '\n' | grep -v '^$' | sort -n | awk 'NR == 1 {lo=$1} {hi=$1} END {print lo "-" hi}'; }
row() { printf '%-50s %8s s %13s %8s %10s\n' "$1" "$2" "$3" "$4" "$5"; }
cp_s=$(median <<<"${runs[cp]}"); magick_s=$(median <<<"${runs[mogrify]}"); bmp_s=$(median <<<"${runs[bmp]}")
row "work" "median" "min-max" "ratio" "peak MiB"
for key in cp unwrap png mogrify wrap wrappng bmp screenpng; do
  case $key in
    cp) name="cp -r of the folder"; base=$cp_s ;;
    unwrap) name="qvn unwrap DIR -o OUT"; base=$cp_s ;;
    png) name="qvn unwrap DIR -o OUT --to png"; base=$magick_s ;;
    mogrify) name="mogrify -format png (the unwrapped files)"; base=$magick_s ;;
    wrap) name="qvn wrap OUT -o DIR (nothing changed)"; base=$cp_s ;;
    wrappng) name="qvn wrap PNGS -o DIR (nothing changed)"; base=$magick_s ;;
    bmp) name="qvn preview screen --size 7680x4320 -o X.bmp"; base=$bmp_s ;;
    screenpng) name="qvn preview screen --size 7680x4320 -o X.png"; base=$bmp_s ;;
  esac
  s=$(median <<<"${runs[$key]}")
  ratio=$(awk -v a="$s" -v b="$base" 'BEGIN { printf "%.2fx", (b > 0 ? a / b : 0) }')
  mem="${memory[$key]:-}"
  row "$name" "$s" "$(spread <<<"${runs[$key]}")" "$ratio" "$([ -n "$mem" ] && echo $((mem / 1024)) || echo -)"
done
echo "(medians of $rounds rounds; ratios: unwrap and wrap to cp -r, the PNG rows to mogrify, the previews to the BMP)"
bytes() { find "$1" -type f -name '*.png' -printf '%s\n' | awk '{n++; s+=$1} END {printf "%d PNGs, %d bytes", n, s}'; }
ours=$(bytes "$work/png"); theirs=$(bytes "$work/magick")
echo "PNGs written: qvn $ours; mogrify $theirs"
awk -v a="$(sed 's/.*, \([0-9]*\) bytes/\1/' <<<"$ours")" -v b="$(sed 's/.*, \([0-9]*\) bytes/\1/' <<<"$theirs")" \
    -v ts="$(median <<<"${runs[png]}")" -v tm="$magick_s" \
    'BEGIN { printf "qvn --to png beside mogrify: %.4f of the bytes, %.2fx as fast\n", a / b, tm / ts }'
