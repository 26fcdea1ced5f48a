#!/usr/bin/env bash
# Sets up what is missing for the native tests (the program's needs, then
# GoogleTest, Xvfb and Python), builds, and runs the whole native test suite;
# options go to ctest. Without a display the window tests get a virtual one,
# so they run rather than skip; their screenshots are left in
# build/linux/screenshots/. The other tiers (sanitizers, Windows under Wine,
# the virtual machine, fuzzing, the packages) are CI's: see docs/testing.md.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --for test linux
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a ctest --preset linux "$@"
fi
exec ctest --preset linux "$@"
