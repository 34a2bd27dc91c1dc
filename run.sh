#!/usr/bin/env bash
# Builds qvn and makes every interface kind from the bundled sample picture;
# the game files go to ./out.
#   ./run.sh skin-demo [mdi] starts a skinned demo window (with a menu bar) under Wine instead
#   ./run.sh controls-demo   the gallery of the custom controls under Wine
#   ./run.sh gui             the desktop program itself under Wine
#   (without a display, PNG screenshots go to out/ instead)
set -euo pipefail
cd "$(dirname "$0")"

# The demos of the Windows side: a window under Wine on the display, or,
# without a display, a PNG screenshot of it in out/.
demo() {
  local target=$1
  shift
  tools/install-deps.sh all
  cmake --preset mingw >/dev/null
  cmake --build --preset mingw --target "$target" >/dev/null
  mkdir -p out
  if [ -n "${DISPLAY:-}" ]; then
    exec tools/wine-run.sh "build/mingw/src/$target.exe" "$@"
  fi
  if [ "$target" = skin-demo ]; then
    tools/wine-run.sh "build/mingw/src/$target.exe" "$@" --screenshot "out/$target" 2>/dev/null
  else
    tools/wine-run.sh "build/mingw/src/$target.exe" "$@" --screenshot "out/$target.png" 2>/dev/null
  fi
  echo "No display: the demo was shown on a virtual one; screenshots in $(pwd)/out:"
  ls out | grep "^$target" | sed 's/^/  /'
  exit 0
}
# The desktop program: on the display, or without one a tour of its windows
# driven by real input, saved as PNG pictures in out/.
gui() {
  tools/install-deps.sh all
  cmake --preset mingw >/dev/null
  cmake --build --preset mingw --target Quorvane gui-tour >/dev/null
  if [ -n "${DISPLAY:-}" ]; then
    exec tools/wine-run.sh build/mingw/src/Quorvane.exe
  fi
  mkdir -p out
  tools/wine-run.sh build/mingw/src/gui-tour.exe out 2>/dev/null
  echo "No display: the program was used on a virtual one; screenshots in $(pwd)/out:"
  ls out | grep '^gui-' | sed 's/^/  /'
  exit 0
}
case "${1:-}" in
  skin-demo|controls-demo) demo "$@" ;;
  gui) gui ;;
esac
tools/install-deps.sh native
echo "== building qvn (the first build takes a few minutes)"
cmake --preset native >/dev/null
cmake --build --preset native --target qvn
qvn=build/native/src/qvn

# Only what this script writes is replaced in out/; anything else there stays.
mkdir -p out
echo "== qvn make all assets/samples/dusk.jpg -o out"
written=$("$qvn" make all assets/samples/dusk.jpg -o out)
echo "== qvn preview loading1 out -o out/loading1-preview.png"
written+=$'\n'$("$qvn" preview loading1 out -o out/loading1-preview.png --force)
echo
echo "Written to $(pwd)/out:"
while read -r file; do printf '  %s (%s bytes)\n' "${file##*/}" "$(stat -c %s "$file")"; done <<<"$written"
echo
echo "qvn itself is $(pwd)/$qvn ('qvn --help' says what it does);"
echo "'tools/make-deb.sh' makes a Debian package that installs it with its manual page."
