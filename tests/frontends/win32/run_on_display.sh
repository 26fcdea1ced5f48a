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
# shellcheck source=SCRIPTDIR/wine_display.sh
source "$(dirname "$0")/wine_display.sh"
parse_display_options "$@"
shift "$display_options"
if [ -n "$suffix" ]; then
  export WINEPREFIX="${WINEPREFIX:-$HOME/.wine}$suffix"
  make_display_prefix
fi
screen="$((1024 * dpi / 96))x$((768 * dpi / 96))x24"
xvfb-run -a -s "-screen 0 $screen" bash -c 'wine "$@"; status=$?; wineserver -w; exit $status' \
  run_on_display "$@"
