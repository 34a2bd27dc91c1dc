#!/usr/bin/env bash
# Times `qvn make loading1` and `qvn make all` on a 3840×2160 JPEG beside
# djpeg decoding the same picture, and reports peak memory.
#   bench/make-benchmark.sh [PHOTO]   (needs ImageMagick, libjpeg-turbo-progs, mate-backgrounds)
set -euo pipefail
cd "$(dirname "$0")/.."
photo=${1:-/usr/share/backgrounds/mate/nature/Aqua.jpg}
cmake --build --preset native --target qvn >/dev/null
qvn=$(pwd)/build/native/src/qvn
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert "$photo" -resize '3840x2160!' -quality 90 "$work/4k.jpg"

# Median wall time in milliseconds of five runs of a command.
median_ms() {
  local times=()
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 3p
}
peak_mib() {
  /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1 | awk '{printf "%.1f", $1 / 1024}'
}

decode=$(median_ms djpeg -outfile /dev/null "$work/4k.jpg")
loading=$(median_ms "$qvn" make loading1 "$work/4k.jpg" -o "$work/out")
all=$(median_ms "$qvn" make all "$work/4k.jpg" -o "$work/out")
echo "3840x2160 JPEG ($(stat -c %s "$work/4k.jpg") bytes)"
echo "  djpeg decode:        ${decode} ms, peak $(peak_mib djpeg -outfile /dev/null "$work/4k.jpg") MiB"
echo "  qvn make loading1:   ${loading} ms ($(awk "BEGIN{printf \"%.2f\", $loading / $decode}")x the decode), peak $(peak_mib "$qvn" make loading1 "$work/4k.jpg" -o "$work/out") MiB"
echo "  qvn make all:        ${all} ms ($(awk "BEGIN{printf \"%.2f\", $all / $decode}")x the decode), peak $(peak_mib "$qvn" make all "$work/4k.jpg" -o "$work/out") MiB"
echo "  decoded picture:     $(awk 'BEGIN{printf "%.1f", 3840 * 2160 * 3 / 1048576}') MiB"
