#!/usr/bin/env bash
# Runs the Windows build's tests under Wine inside a virtual X display.
#   tools/wine-ctest.sh BUILD_DIR [ctest arguments...]
# The Wine prefix lives in BUILD_DIR/wineprefix and is set up on first use.
set -euo pipefail

build=$(cd "$1" && pwd)
shift
. "$(dirname "$0")/wine-env.sh"
wine_environment "$build/wineprefix"
wine_prepare_test_prefix

if [ "${QUORVANE_UNDER_DISPLAY:-}" = 1 ]; then
  "$wineserver" -p
  # The first program started in a fresh server hangs on ctest's pipe unless
  # the server has been warmed up.
  "$wine" wineboot </dev/null >/dev/null 2>&1 || true
  status=0
  ctest --test-dir "$build" "$@" || status=$?
  "$wineserver" -k || true
  exit $status
fi

QUORVANE_UNDER_DISPLAY=1 exec xvfb-run -a -s "$wine_screen" "$0" "$build" "$@"
