#!/usr/bin/env bash
# Runs a Windows program under Wine on a virtual X display of its own and
# waits for Wine to wind down before the display goes.
# Usage: run_on_display.sh [--dpi N] program [arguments]
# --dpi N: the display set to N dots per inch, as Windows' display scale
# sets it (LogPixels), in a Wine prefix of its own beside $WINEPREFIX; the
# screen grows by the same factor, as a screen of that scale would be.
set -uo pipefail
dpi=96
if [ "${1:-}" = --dpi ]; then
  dpi=$2
  shift 2
fi
if ((dpi != 96)); then
  export WINEPREFIX="${WINEPREFIX:-$HOME/.wine}-dpi$dpi"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    wineserver -w
  fi
fi
screen="$((1024 * dpi / 96))x$((768 * dpi / 96))x24"
xvfb-run -a -s "-screen 0 $screen" bash -c 'wine "$@"; status=$?; wineserver -w; exit $status' \
  run_on_display "$@"
