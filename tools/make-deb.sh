#!/usr/bin/env bash
# Builds the Debian package of qvn: dist/qvn_VERSION_ARCH.deb, which installs
# qvn into /usr/bin with its manual page, bash completion, copyright file and
# changelog.
#   sudo apt install ./dist/qvn_*.deb
# QVN_DEB_BUILD names another build folder than the native preset's
# build/native (the package is the same; a second build can run beside it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QVN_DEB_BUILD:-build/native}
tools/install-deps.sh native
cmake --preset native -B "$build" >/dev/null
cmake --build "$build" --target qvn qvn-man-page qvn-deb-docs
cpack --config "$build"/CPackConfig.cmake >/dev/null
ls dist/qvn_*.deb
