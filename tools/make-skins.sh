#!/usr/bin/env bash
# Draws the Deluxe skin picture and compiles assets/skins/Deluxe.tkw.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset native >/dev/null
cmake --build --preset native --target draw-deluxe-skin skin-compiler >/dev/null
build/native/tools/draw-deluxe-skin assets/skins/Deluxe.bmp
build/native/tools/skin-compiler assets/skins/Deluxe.skin assets/skins/Deluxe.tkw
echo "assets/skins/Deluxe.tkw ($(stat -c %s assets/skins/Deluxe.tkw) bytes)"
