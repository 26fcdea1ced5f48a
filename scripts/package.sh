#!/usr/bin/env bash
# Builds the release artefacts into dist/, with their SHA256SUMS:
#   <package>_<version>_<arch>.deb      the program for Debian (cpack, from build/linux)
#   Kst90VIIMj3_5Daz-<version>-windows.zip  the static .exe and its guide (from build/windows)
#   Kst90VIIMj3_5Daz-<version>-setup.exe    the same, as a per-user installer (NSIS)
# Build trees that exist are reused; only the program's targets are built.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --packages-only

# The Debian package: the install rules of packaging/, the manual page made
# from the program just built.
cmake --preset linux -DKST_PACKAGING=ON -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build --preset linux --target Kst90VIIMj3_5Daz kst_package_files
rm -rf build/linux/package dist
mkdir -p dist
cpack --config build/linux/CPackConfig.cmake -B build/linux/package >/dev/null
cp build/linux/package/*.deb dist/

# The Windows archive: the .exe, whose version resource must carry the
# project's version, and the guide in French and English, as Windows
# editors expect text (UTF-8 with a byte order mark, CRLF line ends).
cmake --preset windows >/dev/null
cmake --build --preset windows --target Kst90VIIMj3_5Daz
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/linux/CMakeCache.txt)
exe=build/windows/app/Kst90VIIMj3_5Daz.exe
python3 scripts/pe_version.py "$exe" "$version"
stage=build/windows/package/Kst90VIIMj3_5Daz-$version
rm -rf build/windows/package
mkdir -p "$stage"
cp "$exe" "$stage/"
# The guides' options, history and exit statuses are the .exe's own --help
# (with --yes it prints to its output rather than a box), so they cannot drift.
export WINEDEBUG=-all WINEPREFIX="${WINEPREFIX:-$PWD/build/wineprefix}"
help=$(wine "$exe" --help --yes | tr -d '\r' | sed 's/^./  &/')
grep -q -- '--history' <<<"$help" || { echo "no --help from $exe" >&2; exit 1; }
for guide in packaging/windows/*.txt; do
  { printf '\xEF\xBB\xBF'; HELP="$help" awk '$0 == "@HELP@" { print ENVIRON["HELP"]; next } { print }' "$guide" |
      sed 's/$/\r/'; } >"$stage/$(basename "$guide")"
done
(cd build/windows/package && zip -qrX9 - "Kst90VIIMj3_5Daz-$version") \
  >"dist/Kst90VIIMj3_5Daz-$version-windows.zip"
# The installer carries the same files.
makensis -V2 -WX -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$PWD/$stage" \
  -DICON="$PWD/resources/icon.ico" -DOUTFILE="$PWD/dist/Kst90VIIMj3_5Daz-$version-setup.exe" \
  packaging/windows/installer.nsi

(cd dist && sha256sum -- *.deb *.zip *.exe >SHA256SUMS)
ls -l dist
