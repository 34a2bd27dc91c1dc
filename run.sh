#!/usr/bin/env bash
# Builds qvn and makes every interface kind from the bundled sample picture;
# the game files go to ./out.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh native
cmake --preset native >/dev/null
cmake --build --preset native --target qvn >/dev/null
qvn=build/native/src/qvn

rm -rf out
echo "== qvn make all assets/samples/dusk.jpg -o out"
"$qvn" make all assets/samples/dusk.jpg -o out >/dev/null
echo "== qvn preview loading1 out -o out/loading1-preview.jpg"
"$qvn" preview loading1 out -o out/loading1-preview.jpg >/dev/null
echo
echo "Written to $(pwd)/out:"
find out -type f -printf '  %f (%s bytes)\n' | sort
