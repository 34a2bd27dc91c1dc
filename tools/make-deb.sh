#!/usr/bin/env bash
# Builds the Debian package of qvn: dist/qvn_VERSION_ARCH.deb, which installs
# qvn into /usr/bin with its manual page and bash completion.
#   sudo apt install ./dist/qvn_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh native
cmake --preset native >/dev/null
cmake --build --preset native --target qvn qvn-man-page
cpack --config build/native/CPackConfig.cmake >/dev/null
ls dist/qvn_*.deb
