#!/usr/bin/env bash
# Runs a Windows program of the mingw build under Wine, inside a virtual X
# display unless one is already there.
#   tools/wine-run.sh PROGRAM.exe [ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(pwd)/build/mingw
tools/wine-ctest.sh "$build" -N >/dev/null  # sets up the prefix once
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -n "${DISPLAY:-}" ]; then
  exec /usr/lib/wine/wine64 "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" /usr/lib/wine/wine64 "$@"
