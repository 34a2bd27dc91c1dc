#!/usr/bin/env bash
# Times qvn make beside djpeg's decode of the same picture, in interleaved
# rounds (each round runs every command once, so that every contender meets
# the same machine), and prints the medians, the ratios to the decode and the
# peak memory. Pictures: the 3840x2160 progressive photograph from
# mate-backgrounds, the same re-encoded baseline at quality 75, and a
# 12000x8000 baseline picture made from it.
#   bench/make-benchmark.sh [ROUNDS]   (default 7)
# With QVN_BEFORE=path/to/another/qvn, that build runs in the same rounds
# too, and its figures are printed beside this build's.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-7}
missing=()
for package in libjpeg-turbo-progs time mate-backgrounds; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -ne 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
cmake --preset native >/dev/null
cmake --build --preset native --target qvn >/dev/null
qvn=$(pwd)/build/native/src/qvn
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

progressive=/usr/share/backgrounds/mate/abstract/Elephants_3840x2160.jpg
djpeg "$progressive" | cjpeg -quality 75 -outfile "$work/baseline.jpg"
# 12000x8000: the photograph's rows and columns repeated, as one baseline JPEG.
djpeg "$progressive" >"$work/4k.ppm"
python3 - "$work/4k.ppm" "$work/12k.ppm" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
header_end = 0
for _ in range(4):  # "P6", width, height, maxval
    while data[header_end:header_end + 1].isspace(): header_end += 1
    while not data[header_end:header_end + 1].isspace(): header_end += 1
header_end += 1
width, height = 3840, 2160
rows = [data[header_end + y * width * 3: header_end + (y + 1) * width * 3] for y in range(height)]
with open(sys.argv[2], "wb") as out:
    out.write(b"P6\n12000 8000\n255\n")
    for y in range(8000):
        row = rows[y % height]
        out.write((row * 4)[:12000 * 3])
PY
cjpeg -quality 90 -outfile "$work/12k.jpg" "$work/12k.ppm"
rm "$work/4k.ppm" "$work/12k.ppm"

pictures=("$progressive" "$work/baseline.jpg" "$work/12k.jpg")
names=("3840x2160 progressive" "3840x2160 baseline q75" "12000x8000 baseline q90")
commands=(decode loading1 all)

declare -A times
ms() {  # wall time of a command in milliseconds
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
before=${QVN_BEFORE:-}
run() {  # run COMMAND PICTURE [QVN]
  case $1 in
    decode) ms djpeg -outfile /dev/null "$2" ;;
    *) rm -rf "$work/out"; ms "${3:-$qvn}" make "$1" "$2" -o "$work/out" --no-backup ;;
  esac
}
for ((round = 0; round < rounds; round++)); do
  for p in 0 1 2; do
    for c in "${commands[@]}"; do
      [ "$p" = 2 ] && [ "$c" = loading1 ] && continue
      # The other build goes first in every other round: a run finds the
      # memory the run before it freed quicker to take than fresh memory.
      if [ -n "$before" ] && [ "$c" != decode ] && ((round % 2)); then
        times[$p,before-$c]+="$(run "$c" "${pictures[$p]}" "$before") "
        times[$p,$c]+="$(run "$c" "${pictures[$p]}") "
      else
        times[$p,$c]+="$(run "$c" "${pictures[$p]}") "
        [ -n "$before" ] && [ "$c" != decode ] && times[$p,before-$c]+="$(run "$c" "${pictures[$p]}" "$before") "
      fi
    done
  done
done
median() { printf '%s\n' $1 | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
peak_mib() {  # peak_mib COMMAND PICTURE [QVN]
  case $1 in
    decode) /usr/bin/time -f '%M' djpeg -outfile /dev/null "$2" 2>&1 >/dev/null | tail -n 1 ;;
    *) rm -rf "$work/out"; /usr/bin/time -f '%M' "${3:-$qvn}" make "$1" "$2" -o "$work/out" --no-backup 2>&1 >/dev/null | tail -n 1 ;;
  esac | awk '{ printf "%.0f", $1 / 1024 }'
}

echo "Medians of $rounds interleaved rounds; ratio: time / djpeg's decode of the same file."
header=$(printf '%-26s %-10s %8s %7s %10s' picture work ms ratio "peak MiB")
[ -n "$before" ] && header+=$(printf ' | before: %8s %7s %10s' ms ratio "peak MiB")
echo "$header"
for p in 0 1 2; do
  decode=$(median "${times[$p,decode]}")
  for c in "${commands[@]}"; do
    [ -z "${times[$p,$c]:-}" ] && continue
    t=$(median "${times[$p,$c]}")
    line=$(printf '%-26s %-10s %8s %7s %10s' "${names[$p]}" "$c" "$t" "$(awk "BEGIN{printf \"%.2fx\", $t / $decode}")" \
      "$(peak_mib "$c" "${pictures[$p]}")")
    if [ -n "$before" ] && [ -n "${times[$p,before-$c]:-}" ]; then
      b=$(median "${times[$p,before-$c]}")
      line+=$(printf ' | before: %8s %7s %10s' "$b" "$(awk "BEGIN{printf \"%.2fx\", $b / $decode}")" \
        "$(peak_mib "$c" "${pictures[$p]}" "$before")")
    fi
    echo "$line"
  done
done
echo "(the decoded 12000x8000 picture is $(awk 'BEGIN{printf "%.0f", 12000 * 8000 * 3 / 1048576}') MiB)"
