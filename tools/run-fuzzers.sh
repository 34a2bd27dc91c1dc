#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a while (default 15 seconds),
# starting from the seeds in fuzz/seeds/TARGET; the targets are listed in
# fuzz/targets.txt.
#   tools/run-fuzzers.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
while read -r target dictionary <&3; do
  case $target in '' | '#'*) continue ;; esac
  corpus=$(mktemp -d)
  cp fuzz/seeds/"$target"/* "$corpus"/ 2>/dev/null || true
  echo "== $target ($seconds s)"
  log=$(mktemp)
  status=0
  options=()
  [ "$dictionary" = - ] || options=(-dict=fuzz/dictionaries/"$dictionary")
  build/fuzz/fuzz/"$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 "${options[@]}" "$corpus" \
    >"$log" 2>&1 || status=$?
  tail -n 1 "$log"
  if [ "$status" -ne 0 ]; then
    grep -E 'ERROR|SUMMARY|Test unit written' "$log" || tail -n 30 "$log"
    echo "FAILED: $target"
    exit 1
  fi
  rm -rf "$corpus" "$log"
done 3<fuzz/targets.txt
# The skin painter is GDI's: its target is a Windows program, run under Wine
# by our own mutation driver (fuzz/WindowsFuzzDriver.cpp); a failing input is
# written to crash-* in this folder.
target=fuzz_skin_paint
echo "== $target ($seconds s, under Wine)"
cmake --preset mingw >/dev/null
cmake --build --preset mingw --target "$target"
corpus=$(mktemp -d)
cp fuzz/seeds/"$target"/* "$corpus"/
log=$(mktemp)
status=0
tools/wine-run.sh build/mingw/fuzz/"$target".exe -max_total_time="$seconds" -artifact_prefix="Z:$(pwd)/" "Z:$corpus" \
  >"$log" 2>&1 || status=$?
grep -v '^X connection' "$log" | tail -n 1
if [ "$status" -ne 0 ]; then
  grep -E 'ERROR|fuzz_skin_paint:' "$log" || tail -n 30 "$log"
  echo "FAILED: $target"
  exit 1
fi
rm -rf "$corpus" "$log"
echo "Fuzzers passed."
