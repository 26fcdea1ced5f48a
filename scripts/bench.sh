#!/usr/bin/env bash
# Builds the program, kst90-sim and the benchmark, then runs whole updates in
# real time against the simulated device pacing the serial line, and prints
# one table per image, adapter turnaround and mode (9600 baud a row a tick,
# then --fast). Options go to kst90-bench (--turnaround 0,1,16 --image a,b
# --mode default,fast --runs N --hold-idle on|off); a build directory other than build/linux is
# named by KST_BUILD_DIR. A run takes 40 s to 85 s in the default mode, 10 s
# to 50 s with --fast: run it on a quiet machine, and note the load printed
# beside each table.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${KST_BUILD_DIR:-build/linux}"
cmake --preset linux -B "$build" >/dev/null
cmake --build "$build" -j2 --target kst90-bench >/dev/null
"$build/bench/kst90-bench" "$@"
