#!/usr/bin/env bash
# Builds qvn and makes every interface kind from the bundled sample picture;
# the game files go to ./out.
#   ./run.sh skin-demo   starts a skinned demo window under Wine instead
#                        (without a display: a screenshot goes to out/skin-demo.bmp)
set -euo pipefail
cd "$(dirname "$0")"

if [ "${1:-}" = skin-demo ]; then
  tools/install-deps.sh all
  cmake --preset mingw >/dev/null
  cmake --build --preset mingw --target skin-demo >/dev/null
  mkdir -p out
  if [ -n "${DISPLAY:-}" ]; then
    exec tools/wine-run.sh build/mingw/src/skin-demo.exe
  fi
  tools/wine-run.sh build/mingw/src/skin-demo.exe --screenshot out/skin-demo.bmp 2>/dev/null
  echo "No display: the demo window was shown on a virtual one; screenshot in $(pwd)/out/skin-demo.bmp"
  exit 0
fi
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
