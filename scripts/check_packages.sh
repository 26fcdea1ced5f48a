#!/usr/bin/env bash
# Tests the artefacts of scripts/package.sh in dist/ by installing them on
# this machine: lintian and desktop-file-validate on the Debian package,
# dpkg -i, the installed program's --help and manual page, one update of a
# simulated device (kst90-sim from build/linux) in the terminal, then
# dpkg --purge and a check that nothing of the package is left; the Windows
# archive unpacked and its .exe started under Wine; the Windows installer
# run silently under Wine, the installed .exe started, then uninstalled
# (keeping the history, then with /PURGE) and a check that nothing of it is
# left. Needs root (or sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
fail() {
  echo "check: $*" >&2
  exit 1
}
debs=(dist/*.deb)
zips=(dist/*.zip)
setups=(dist/*-setup.exe)
((${#debs[@]} == 1 && ${#zips[@]} == 1 && ${#setups[@]} == 1)) ||
  fail "dist/ needs one .deb, one .zip and one -setup.exe"
deb=${debs[0]} zip=${zips[0]} setup=${setups[0]}
(cd dist && sha256sum --quiet -c SHA256SUMS)

package=$(dpkg-deb -f "$deb" Package)
program=/usr/bin/Kst90VIIMj3_5Daz
work=$(mktemp -d)
simulator=
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kst90VIIMj3_5Daz'
history= kept_history=
cleanup() {
  [ -z "$simulator" ] || { kill "$simulator" 2>/dev/null; wait "$simulator" 2>/dev/null; }
  "${sudo_cmd[@]}" dpkg --purge "$package" >/dev/null 2>&1 || true
  # What the installer check left behind, and the prefix's own history back.
  if [ -n "$history" ]; then
    if wine reg query "$uninstall_key" >/dev/null 2>&1; then
      wine "$(dirname "$history")/Programs/Kst90VIIMj3_5Daz/uninstall.exe" /S /PURGE
      wineserver -w
    fi
    rm -rf "$history"
    [ -z "$kept_history" ] || mv "$kept_history" "$history"
  fi
  rm -rf "$work"
}
trap cleanup EXIT
installed() { dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; }
! installed || fail "$package is installed already; remove it first"

echo "-- lintian, desktop-file-validate"
lint=0
lintian --fail-on error "$deb" >"$work/lintian" 2>&1 || lint=$?
grep -v "running with root privileges" "$work/lintian" || true
((lint == 0)) || fail "lintian found errors"
dpkg-deb -x "$deb" "$work/deb"
desktop-file-validate "$work"/deb/usr/share/applications/*.desktop

echo "-- dpkg -i"
"${sudo_cmd[@]}" dpkg -i "$deb" >/dev/null
dpkg -L "$package" >"$work/files"
# The menu entry starts the installed program with its installed icon.
desktop=$(grep '\.desktop$' "$work/files")
[ "$(sed -n 's/^Exec=//p' "$desktop")" = "$(basename "$program")" ] || fail "$desktop starts something else"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 16x16 32x32 48x48 256x256 scalable; do
  ls /usr/share/icons/hicolor/$size/apps/"$icon".* >/dev/null || fail "no $size icon $icon"
done
help=$("$program" --help) || fail "$program --help failed"
grep -q -- "--port" <<<"$help" || fail "$program --help lists no --port"
# Every option of --help is in the manual page.
man=$(zcat /usr/share/man/man1/"$(basename "$program")".1.gz | sed 's/\\-/-/g')
for option in $(grep -oE -- '--[a-z]+' <<<"$help" | sort -u); do
  grep -q -- "$option" <<<"$man" || fail "the manual page lacks $option"
done

echo "-- one update of a simulated device with $program"
cmake --build --preset linux --target kst90-sim >/dev/null
mkdir -p "$work/windows"
mkdir -m 700 "$work/com"  # a COM folder that others may write would be ignored
KST90_COM_DIR=$work/com build/linux/simulator/kst90-sim --com 4 --as-adapter >"$work/sim.log" 2>&1 &
simulator=$!
for _ in $(seq 50); do
  [ -e "$work/com/COM4" ] && break
  sleep 0.1
done
status=0
env -u DISPLAY -u WAYLAND_DISPLAY KST90_COM_DIR="$work/com" KST90_WINDOWS_DIR="$work/windows" \
  "$program" --port COM4 --yes --lang en </dev/null >"$work/update.log" 2>&1 || status=$?
if ((status != 0)); then
  tail -20 "$work/update.log" >&2
  fail "the installed program's update ended with status $status"
fi
kill "$simulator"
wait "$simulator" 2>/dev/null || true
simulator=

echo "-- dpkg --purge"
"${sudo_cmd[@]}" dpkg --purge "$package" >/dev/null
left=0
while read -r path; do
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    # A folder may stay when something else lives in it or another package owns it.
    if [ -z "$(ls -A "$path")" ] && ! dpkg-query -S "$path" >/dev/null 2>&1; then
      echo "left behind: $path" >&2
      left=1
    fi
  elif [ -e "$path" ] || [ -L "$path" ]; then
    echo "left behind: $path" >&2
    left=1
  fi
done <"$work/files"
((left == 0)) || fail "the purge left files behind"
! installed || fail "$package is still installed"

echo "-- the Windows archive under Wine"
unzip -q "$zip" -d "$work/zip"
exe=$(find "$work/zip" -name Kst90VIIMj3_5Daz.exe)
# The guides name only options the program has.
for guide in README.txt LISEZMOI.txt; do
  [ -s "$(dirname "$exe")/$guide" ] || fail "the archive has no $guide"
  for option in $(grep -oE -- '--[a-z]+' "$(dirname "$exe")/$guide" | sort -u); do
    grep -q -- "$option\b" <<<"$help" || fail "$guide names $option, which --help does not"
  done
done
export WINEDEBUG=-all WINEPREFIX="${WINEPREFIX:-$PWD/build/wineprefix}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # A new prefix is made whole first: its set-up must not be cut short below.
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
# Starts a Windows program with --help under Wine: it shows the options in
# a message box; Enter closes it and the program ends with status 0.
help_under_wine() {
  # A Wine server still running for a command started without a display
  # (wine reg, winepath) would put the box on no screen: it ends first.
  wineserver -w
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  wine "$1" --help >/dev/null 2>&1 &
  program=$!
  window=
  for _ in $(seq 120); do
    window=$(xdotool search --onlyvisible --name kst90 2>/dev/null | head -1) || true
    [ -z "$window" ] && kill -0 "$program" 2>/dev/null || break
    sleep 0.5
  done
  [ -n "$window" ] || { echo "check: the .exe --help showed no window" >&2; exit 1; }
  xdotool windowfocus "$window" 2>/dev/null; sleep 0.5; xdotool key Return
  for _ in $(seq 20); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.5
  done
  if kill -0 "$program" 2>/dev/null; then
    wineserver -k; wait "$program"
    echo "check: the .exe --help did not end on Enter" >&2
    exit 1
  fi
  status=0; wait "$program" || status=$?
  wineserver -w
  [ "$status" -eq 0 ] || { echo "check: the .exe --help ended with status $status" >&2; exit 1; }
  echo "the .exe --help showed its box and ended with status 0"' start "$1"
}
help_under_wine "$exe"

echo "-- the Windows installer under Wine"
# The user's folders, as Wine names them on this side.
wine_folder() { winepath -u "$(wine cmd /c "echo %$1%" 2>/dev/null | tr -d '\r')"; }
local_data=$(wine_folder LOCALAPPDATA)
start_menu="$(wine_folder APPDATA)/Microsoft/Windows/Start Menu/Programs"
program_dir=$local_data/Programs/Kst90VIIMj3_5Daz
! wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "the program is installed under Wine already"
# The prefix's own history is put aside meanwhile, and back at the end.
if [ -e "$local_data/kst90" ]; then
  kept_history=$work/kept-history
  mv "$local_data/kst90" "$kept_history"
fi
history=$local_data/kst90
version=${setup##*/Kst90VIIMj3_5Daz-}
version=${version%-setup.exe}
# A value of the uninstall entry, or nothing.
entry() { wine reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"; }
install_silently() {
  wine "$setup" /S || fail "the installer ended with status $?"
  wineserver -w
  for file in Kst90VIIMj3_5Daz.exe README.txt LISEZMOI.txt uninstall.exe; do
    [ -s "$program_dir/$file" ] || fail "the installer put no $file in $program_dir"
  done
  cmp -s "$program_dir/Kst90VIIMj3_5Daz.exe" "$exe" || fail "the installed .exe is not the archive's"
  shortcut=$(entry Shortcut)
  [ -n "$shortcut" ] && [ -f "$start_menu/$shortcut" ] || fail "no Start-menu entry '$shortcut'"
  local windows_dir
  windows_dir=$(winepath -w "$program_dir")
  for check in "DisplayName=Satellite de la KST90 SII $version" "DisplayVersion=$version" \
    "Publisher=Voranex" "DisplayIcon=$windows_dir\Kst90VIIMj3_5Daz.exe,0" \
    "UninstallString=\"$windows_dir\uninstall.exe\"" \
    "QuietUninstallString=\"$windows_dir\uninstall.exe\" /S" "NoModify=0x1" "NoRepair=0x1"; do
    [ "$(entry "${check%%=*}")" = "${check#*=}" ] ||
      fail "the uninstall entry's ${check%%=*} is '$(entry "${check%%=*}")', not '${check#*=}'"
  done
}
# Nothing of the program is left; the history is there or not as asked.
check_removed() {
  local left=0 path
  for path in "$program_dir" "$start_menu/$shortcut"; do
    [ ! -e "$path" ] || { echo "left behind: $path" >&2; left=1; }
  done
  ! wine reg query "$uninstall_key" >/dev/null 2>&1 || { echo "left behind: $uninstall_key" >&2; left=1; }
  ((left == 0)) || fail "the uninstaller left things behind"
  if [ "$1" = kept ]; then
    [ -s "$history/history.csv" ] || fail "the uninstaller removed the history"
  else
    [ ! -e "$history" ] || fail "the uninstaller with /PURGE left the history"
  fi
}
# The uninstaller copies itself away and returns at once: wait for Wine.
uninstall_silently() {
  wine "$program_dir/uninstall.exe" /S "$@" || fail "the uninstaller ended with status $?"
  wineserver -w
}

install_silently
help_under_wine "$program_dir/Kst90VIIMj3_5Daz.exe"
mkdir -p "$history"
echo "2026-01-01 10:00:00,COM4,updated" >"$history/history.csv"
uninstall_silently
check_removed kept
echo "installed, started, uninstalled; nothing left but the history"
install_silently
uninstall_silently /PURGE
check_removed purged
echo "installed again, uninstalled with /PURGE: nothing left"
