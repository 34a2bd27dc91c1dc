#!/usr/bin/env bash
# Runs a Windows program of the mingw build under Wine, inside a virtual X
# display unless one is already there.
#   tools/wine-run.sh PROGRAM.exe [ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/wine-env.sh
wine_environment "$(pwd)/build/mingw/wineprefix"
wine_prepare_test_prefix
if [ -n "${DISPLAY:-}" ]; then
  exec "$wine" "$@"
fi
exec xvfb-run -a -s "$wine_screen" "$wine" "$@"
