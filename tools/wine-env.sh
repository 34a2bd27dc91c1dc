# The Wine set-up our scripts share; sourced, not run.
#   . tools/wine-env.sh; wine_environment PREFIX; wine_prepare_test_prefix
# Debian's wine64 puts nothing on PATH, hence the full paths. The toolchain
# file (cmake/mingw-w64-x86_64.cmake) gives ctest the same environment.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
# The virtual display: the windows and screenshots are laid out for it.
wine_screen="-screen 0 1280x1024x24"

# Quiet Wine, no .NET or HTML engine prompts, in the given prefix.
wine_environment() {
  export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

# Makes $WINEPREFIX ready for the tests and demos, once.
wine_prepare_test_prefix() {
  [ -f "$WINEPREFIX/.quorvane-ready" ] && return 0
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
}
