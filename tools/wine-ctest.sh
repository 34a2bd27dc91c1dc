#!/usr/bin/env bash
# Runs the Windows build's tests under Wine inside a virtual X display.
#   tools/wine-ctest.sh BUILD_DIR [ctest arguments...]
# The Wine prefix lives in BUILD_DIR/wineprefix and is set up on first use.
set -euo pipefail

build=$(cd "$1" && pwd)
shift
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

if [ ! -f "$WINEPREFIX/.quorvane-ready" ]; then
  rm -rf "$WINEPREFIX"
  xvfb-run -a "$wine" wineboot -i </dev/null >/dev/null 2>&1
  # Unmanaged windows: otherwise each hide or destroy of a window costs two
  # seconds and the frame pixels of dialog-framed windows cannot be read back.
  xvfb-run -a "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
  # Wine's own Tahoma, MS Sans Serif and Webdings, instead of DejaVu Sans stand-ins.
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  ln -sf /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
  "$wineserver" -w
  touch "$WINEPREFIX/.quorvane-ready"
fi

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

QUORVANE_UNDER_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "$@"
