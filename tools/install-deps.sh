#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
#   tools/install-deps.sh native   compiler, CMake, Ninja, libraries, GoogleTest, Google Benchmark, and
#                                  dosfstools and fusefat, with which a test writes files on a FAT image
#   tools/install-deps.sh all      also MinGW-w64 and zlib for it, Wine, Xvfb, clang's libFuzzer, the photographs
#                                  the tests encode and lintian, which checks the Debian package (the Windows
#                                  build compiles libdeflate from Debian's source, tools/debian-source.sh)
set -euo pipefail

native=(g++ cmake ninja-build pkg-config dpkg-dev file man-db libgtest-dev googletest libbenchmark-dev libjpeg62-turbo-dev libpng-dev libgif-dev
        libtiff-dev libwebp-dev liblcms2-dev zlib1g-dev libdeflate-dev dosfstools fusefat)
windows=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 xvfb xauth fonts-wine mate-backgrounds clang libclang-rt-14-dev lintian)

wanted=("${native[@]}")
[ "${1:-all}" = all ] && wanted+=("${windows[@]}")

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get update -qq
# With recommends: Wine's X11 driver uses several of them (XRender, XRandR, cursors).
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
