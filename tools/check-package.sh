#!/usr/bin/env bash
# Checks the portable package as a user gets it: unzipped into a fresh folder
# whose name has spaces and non-ASCII letters, in a fresh Wine prefix with
# nothing installed, Quorvane.exe starts and completes a run of every kind
# through its real dialogs (driven from outside by package-driver.exe).
#   tools/check-package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
zip=$(tools/make-package.sh | sed -n 1p)
cmake --build --preset mingw --target package-driver >/dev/null
work=$(mktemp -d)
. tools/wine-env.sh
[ -n "${KEEP:-}" ] || trap 'WINEPREFIX="$work/prefix" "$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
home="$work/Área de pruebas ñ"
mkdir -p "$home"
(cd "$home" && cmake -E tar xf "$OLDPWD/$zip")
program=$(find "$home" -name Quorvane.exe)
cp assets/samples/dusk.jpg "$home/foto del castillo.jpg"
windows() { echo "Z:${1//\//\\}"; }

# A prefix as a user's: none of the tests' settings or fonts.
wine_environment "$work/prefix"
echo "A fresh Wine prefix in $WINEPREFIX"
xvfb-run -a -s "$wine_screen" bash -c '
  wine=$1 wineserver=$2
  shift 2
  "$wine" wineboot -i >/dev/null 2>&1
  "$wineserver" -w
  "$wine" "$@"' _ "$wine" "$wineserver" build/mingw/tests/package-driver.exe "$(windows "$program")" \
  "$(windows "$home/foto del castillo.jpg")" "$(windows "${DESTINATION:-$home/juegos}")"
echo "Every kind was written from the package in \"$home\"."
