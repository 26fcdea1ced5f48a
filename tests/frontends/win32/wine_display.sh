# shellcheck shell=bash
# Sourced by the scripts that run the Windows programs under Wine on a
# virtual X display (run_on_display.sh, scripts/screenshots_wine.sh): their
# display options, and a Wine prefix set up for them.

wine_display_dir=$(dirname "${BASH_SOURCE[0]}")

# Reads --dpi N and --high-contrast from the front of the arguments. Sets
# dpi (96 unless given), suffix (for the names of the prefix and of what is
# written: -dpiN, -high-contrast; empty for neither) and display_options
# (how many arguments they took, for the caller to shift).
parse_display_options() {
  dpi=96
  suffix=
  display_options=0
  while (($#)); do
    case $1 in
      --dpi) dpi=$2 suffix+=-dpi$2 display_options=$((display_options + 2)); shift 2 ;;
      --high-contrast) suffix+=-high-contrast display_options=$((display_options + 1)); shift ;;
      *) break ;;
    esac
  done
}

# Makes the Wine prefix $WINEPREFIX when it is not there yet: the display
# at $dpi dots per inch, as Windows' display scale sets it (LogPixels), and
# Windows' high-contrast black colours when $suffix asks for them.
# desktop: WxH, the windows drawn on a Wine desktop of that size, where
# their frames and captions show; none: on the bare display.
make_display_prefix() {
  local desktop=${1:-}
  if [ -f "$WINEPREFIX/system.reg" ]; then
    return 0
  fi
  wineboot -i >/dev/null 2>&1
  if [ -n "$desktop" ]; then
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$desktop" /f >/dev/null 2>&1
  fi
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  if [[ $suffix == *-high-contrast ]]; then
    wine regedit /S "$(winepath -w "$wine_display_dir/high_contrast.reg")" >/dev/null 2>&1
  fi
  wineserver -w
}
