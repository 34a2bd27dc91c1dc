#!/usr/bin/env bash
# Builds the portable Windows package: dist/Quorvane-<version>-win64.zip with
# Quorvane.exe, qvn.exe, Data/Skins/Deluxe.tkw and a read-me. Unzipped into
# any writable folder it runs as it is (static programs, no DLLs).
#   tools/make-package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh all
cmake --preset mingw >/dev/null
cmake --build --preset mingw --target Quorvane qvn >/dev/null
version=$(sed -n 's/^project(Quorvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name="Quorvane-$version-win64"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/$name/Data/Skins"
x86_64-w64-mingw32-strip -o "$stage/$name/Quorvane.exe" build/mingw/src/Quorvane.exe
x86_64-w64-mingw32-strip -o "$stage/$name/qvn.exe" build/mingw/src/qvn.exe
cp assets/skins/Deluxe.tkw "$stage/$name/Data/Skins/"
sed 's/$/\r/' assets/package/README.txt >"$stage/$name/README.txt"  # Notepad-friendly line ends
mkdir -p dist
rm -f "dist/$name.zip"
(cd "$stage" && cmake -E tar cf "$OLDPWD/dist/$name.zip" --format=zip "$name")
echo "dist/$name.zip"
cmake -E tar tf "dist/$name.zip" | sed 's/^/  /'
