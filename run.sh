#!/usr/bin/env bash
# Builds qvn and runs it on the bundled sample picture; the results go to ./out.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh native
cmake --preset native >/dev/null
cmake --build --preset native --target qvn >/dev/null
qvn=build/native/src/qvn

rm -rf out && mkdir -p out/unwrapped
echo "== qvn kinds"
"$qvn" kinds
echo "== qvn wrap assets/samples/dusk.jpg -o out"
"$qvn" wrap assets/samples/dusk.jpg -o out
echo "== qvn unwrap out/dusk.ozj -o out/unwrapped"
"$qvn" unwrap out/dusk.ozj -o out/unwrapped
cmp -s assets/samples/dusk.jpg out/unwrapped/dusk.jpg && echo "The unwrapped JPEG equals the original."
echo
echo "Output in $(pwd)/out:"
find out -type f -printf '  %p (%s bytes)\n' | sort
