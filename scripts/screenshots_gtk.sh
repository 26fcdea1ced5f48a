#!/usr/bin/env bash
# Walks the GTK wizard through every screen in French and English on a
# virtual X display, checking each against its components and that every
# control stays inside its window with no text cut, and leaves a picture of
# every screen and of the about box in build/linux/screenshots/.
# --scale 2 draws the windows at twice their size (GDK_SCALE=2); the
# pictures then go to build/linux/screenshots/gdk-scale-2/.
set -euo pipefail
cd "$(dirname "$0")/.."
scale=1
while [ $# -gt 0 ]; do
  case "$1" in
    --scale) scale="${2:-}"; shift 2 || shift ;;
    --scale=*) scale="${1#--scale=}"; shift ;;
    *) echo "usage: $0 [--scale 1|2]" >&2; exit 2 ;;
  esac
done
case "$scale" in
  1) out=build/linux/screenshots ;;
  2) out=build/linux/screenshots/gdk-scale-2 ;;
  *) echo "$0: the scale is 1 or 2" >&2; exit 2 ;;
esac
cmake --preset linux >/dev/null
cmake --build build/linux -j2 --target gtk_wizard_test
rm -f "$out"/*.png
GDK_SCALE="$scale" xvfb-run -a build/linux/tests/frontends/gtk/gtk_wizard_test
ls "$out"
