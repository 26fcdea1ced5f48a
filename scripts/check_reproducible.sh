#!/usr/bin/env bash
# Shows that the release artefacts are reproducible: scripts/package.sh runs
# in two clean clones of the current commit, in two temporary folders of
# different names, one after the other (so at different times, and the
# second from another time zone), without ccache, so that both builds are
# whole ones; then every file of the two dist/ folders is compared byte for
# byte. A difference names the file and shows where it lies: diffoscope's
# report when diffoscope is installed, otherwise the first differing offsets
# and, inside a .deb or a .zip, the members that differ.
#
#   scripts/check_reproducible.sh [--keep]    (--keep leaves the clones)
#
# It takes long: two builds of the program for Linux and for Windows from
# nothing (17.5 min on two shared processors, load 6). Uncommitted changes are
# not in the clones.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
keep=0
[ "${1:-}" != --keep ] || keep=1
commit=$(git -C "$repo" rev-parse HEAD)
if [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
  echo "reproducible: uncommitted changes are left out; building commit $commit" >&2
fi

top=$(mktemp -d "${TMPDIR:-/tmp}/kst-reproducible.XXXXXX")
if ((keep)); then
  trap 'echo "reproducible: the clones are in $top" >&2' EXIT
else
  trap 'rm -rf "$top"' EXIT
fi
# Whole builds: a compiler cache would hand the second build the first one's
# objects and hide a difference.
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
export CCACHE_DISABLE=1
# One Wine prefix for both, made once: the .exe is only asked for its --help.
export WINEPREFIX=$top/wineprefix WINEDEBUG=-all
unset SOURCE_DATE_EPOCH

# build FOLDER TIMEZONE: a clean clone of the commit, packaged.
build() {
  local dir=$top/$1 started=$SECONDS
  git clone -q --no-hardlinks "$repo" "$dir"
  git -C "$dir" checkout -q --detach "$commit"
  echo "reproducible: packaging $commit in $dir"
  if ! (cd "$dir" && TZ=$2 scripts/package.sh) >"$top/$1.log" 2>&1; then
    echo "reproducible: scripts/package.sh failed in $dir; its output:" >&2
    cat "$top/$1.log" >&2
    exit 1
  fi
  echo "reproducible: packaged in $((SECONDS - started)) s"
}
build a UTC
sleep 2 # so that no second is shared, should the builds be quick
build second-clone-in-a-longer-folder Pacific/Kiritimati

# Where two files differ, in words.
explain() {
  local a=$1 b=$2
  if command -v diffoscope >/dev/null; then
    diffoscope --text - "$a" "$b" | head -n 200 || true
    return
  fi
  echo "  sizes: $(stat -c %s "$a") and $(stat -c %s "$b") bytes"
  echo "  first differing offsets (hexadecimal; bytes in octal):"
  cmp -l "$a" "$b" 2>/dev/null | head -n 10 | awk '{ printf "    0x%08x  %s %s\n", $1 - 1, $2, $3 }' || true
  local inner=$top/inner
  rm -rf "$inner"
  mkdir -p "$inner/a" "$inner/b"
  case $a in
  *.deb)
    dpkg-deb -R "$a" "$inner/a" && dpkg-deb -R "$b" "$inner/b"
    echo "  members' owners, modes and times:"
    diff <(dpkg-deb -c "$a") <(dpkg-deb -c "$b") | sed 's/^/    /' || true
    ;;
  *.zip)
    (cd "$inner/a" && unzip -q "$a") && (cd "$inner/b" && unzip -q "$b")
    echo "  members' times and order:"
    diff <(unzip -Z -T "$a") <(unzip -Z -T "$b") | sed 's/^/    /' || true
    ;;
  *) return ;;
  esac
  echo "  members whose contents differ:"
  diff -rq "$inner/a" "$inner/b" | sed 's/^/    /' || true
}

first=$top/a/dist second=$top/second-clone-in-a-longer-folder/dist
differences=0
while read -r name; do
  if [ ! -f "$first/$name" ] || [ ! -f "$second/$name" ]; then
    echo "DIFFERENT: $name is in only one of the builds"
    differences=$((differences + 1))
  elif cmp -s "$first/$name" "$second/$name"; then
    echo "same: $name  $(sha256sum <"$first/$name" | cut -c1-64)"
  else
    echo "DIFFERENT: $name"
    explain "$first/$name" "$second/$name"
    differences=$((differences + 1))
  fi
done < <( (ls "$first"; ls "$second") | sort -u)
if ((differences)); then
  echo "reproducible: $differences file(s) differ between the two builds of $commit" >&2
  exit 1
fi
echo "reproducible: the two builds of $commit are the same, byte for byte"
