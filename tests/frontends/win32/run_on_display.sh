#!/usr/bin/env bash
# Runs a Windows program under Wine on a virtual X display of its own and
# waits for Wine to wind down before the display goes.
# Usage: run_on_display.sh [--dpi N] [--high-contrast] program [arguments]
# --dpi N: the display set to N dots per inch, as Windows' display scale
# sets it (LogPixels), in a Wine prefix of its own beside $WINEPREFIX; the
# screen grows by the same factor, as a screen of that scale would be.
# --high-contrast: Windows' high-contrast black colours (high_contrast.reg
# beside this script), in a Wine prefix of its own beside $WINEPREFIX.
set -uo pipefail
dpi=96
suffix=
while (($#)); do
  case $1 in
    --dpi) dpi=$2 suffix+=-dpi$2; shift 2 ;;
    --high-contrast) suffix+=-high-contrast; shift ;;
    *) break ;;
  esac
done
if [ -n "$suffix" ]; then
  export WINEPREFIX="${WINEPREFIX:-$HOME/.wine}$suffix"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    if [[ $suffix == *-high-contrast ]]; then
      wine regedit /S "$(winepath -w "$(dirname "$0")/high_contrast.reg")" >/dev/null 2>&1
    fi
    wineserver -w
  fi
fi
screen="$((1024 * dpi / 96))x$((768 * dpi / 96))x24"
xvfb-run -a -s "-screen 0 $screen" bash -c 'wine "$@"; status=$?; wineserver -w; exit $status' \
  run_on_display "$@"
