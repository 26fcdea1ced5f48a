#!/usr/bin/env bash
# Installs the Debian packages a task needs (only those missing), then
# configures and builds the given presets (default: linux).
#
#   scripts/setup.sh [--for run|test|all] [--packages-only] [--target T]... [preset...]
#
# --for run   building and running the program: compiler, CMake, GTK's
#             development files (the tests are then left out of a new build
#             tree, which needs no GoogleTest)
# --for test  that, and what the native tests need: GoogleTest, a virtual
#             display, Python
# --for all   that, and the rest of CI and the tools (the default): clang for
#             the sanitizers, the Windows cross-build and Wine, the virtual
#             machine, the release packages' tools
# --packages-only  installs and builds nothing
# --target T  builds only target T (repeatable)
#
# Each step is one line of progress (redrawn in place on a terminal); a step
# that fails shows its whole output and ends the script with its status.
set -euo pipefail
cd "$(dirname "$0")/.."

# The program sends receipts to PostgreSQL through libpq.
run_packages=(cmake g++ make pkg-config libgtk-3-dev libpq-dev)
# The window tests click with xdotool; the screen-reader checks read the
# windows over AT-SPI on a D-Bus session of their own.
# The screen-reader check listens to Orca under a window manager; the
# receipts tests start a PostgreSQL cluster of their own.
test_packages=(googletest xvfb xauth python3 xdotool
  dbus-daemon at-spi2-core gir1.2-atspi-2.0 python3-gi
  orca speech-dispatcher espeak-ng openbox
  postgresql)
all_packages=(
  clang libclang-rt-14-dev clang-format
  g++-mingw-w64-x86-64 wine wine64
  imagemagick librsvg2-bin tmux
  help2man dpkg-dev lintian desktop-file-utils zip unzip nsis
  qemu-system-x86 busybox-static kmod
  ccache # shared by build trees of several checkouts (CCACHE_BASEDIR), see docs/testing.md
)

task=all packages_only=0 presets=() targets=()
while (($#)); do
  case $1 in
  --for) task=${2:-} && shift 2 ;;
  --for=*) task=${1#--for=} && shift ;;
  --packages-only) packages_only=1 && shift ;;
  --target) targets+=("${2:-}") && shift 2 ;;
  -*) echo "setup: unknown option $1" >&2 && exit 2 ;;
  *) presets+=("$1") && shift ;;
  esac
done
case $task in
run) packages=("${run_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
all) packages=("${run_packages[@]}" "${test_packages[@]}" "${all_packages[@]}") ;;
*) echo "setup: --for takes run, test or all" >&2 && exit 2 ;;
esac

# step LABEL COMMAND...: runs COMMAND with its output set aside, showing its
# last line in place on a terminal, then one line saying it is done; on
# failure, the whole output and the status, and the script ends.
step() {
  local label=$1 log status=0 started=$SECONDS
  shift
  log=$(mktemp)
  if [ -t 2 ]; then
    "$@" >"$log" 2>&1 &
    local pid=$! width
    width=$(($(tput cols 2>/dev/null || echo 80) - ${#label} - 10))
    while kill -0 "$pid" 2>/dev/null; do
      printf '\r\033[Ksetup: %s: %s' "$label" "$(tail -n 1 "$log" | tr -d '\r' | cut -c "1-$((width > 10 ? width : 10))")" >&2
      sleep 0.5
    done
    wait "$pid" || status=$?
    printf '\r\033[K' >&2
  else
    "$@" >"$log" 2>&1 || status=$?
  fi
  if ((status)); then
    echo "setup: $label failed (status $status); its output:" >&2
    cat "$log" >&2
    rm -f "$log"
    exit "$status"
  fi
  rm -f "$log"
  echo "setup: $label ($((SECONDS - started)) s)" >&2
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
    sudo -v # a password prompt, if any, before the output is set aside
  fi
  step "apt-get update" "${sudo_cmd[@]}" apt-get update
  step "installing ${missing[*]}" "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
fi

((!packages_only)) || exit 0
((${#presets[@]})) || presets=(linux)
for preset in "${presets[@]}"; do
  configure=()
  # A build tree made only to run the program leaves the tests out; one that
  # has them keeps them.
  if [ "$task" = run ] && [ ! -f "build/$preset/CMakeCache.txt" ]; then
    configure=(-DKST_BUILD_TESTS=OFF)
  elif [ "$task" = test ]; then
    configure=(-DKST_BUILD_TESTS=ON)
  fi
  step "configuring $preset" cmake --preset "$preset" "${configure[@]}"
  build=(cmake --build --preset "$preset")
  ((${#targets[@]} == 0)) || build+=(--target "${targets[@]}")
  step "building $preset${targets[*]:+ (${targets[*]})}" "${build[@]}"
done
