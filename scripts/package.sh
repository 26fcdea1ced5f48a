#!/usr/bin/env bash
# Builds the release artefacts into dist/, with their SHA256SUMS:
#   <package>_<version>_<arch>.deb      the program for Debian (cpack, from build/linux)
#   Kst90VIIMj3_5Daz-<version>-windows.zip  the static .exe and its guide (from build/windows)
#   Kst90VIIMj3_5Daz-<version>-setup.exe    the same, as a per-user installer (NSIS)
# Build trees that exist are reused; only the program's targets are built.
#
# The artefacts are reproducible: built from the same commit, in any folder,
# at any time, they are the same bytes (scripts/check_reproducible.sh shows
# it). Every time stamp in them is the last commit's (SOURCE_DATE_EPOCH, or
# the one given), files go into the archives in a fixed order with fixed
# owners and modes, and the compiler names no build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --packages-only

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
    { echo "package: not a git checkout; set SOURCE_DATE_EPOCH to the release's time" >&2; exit 2; }
fi
export SOURCE_DATE_EPOCH
# The zip's times are local times, help2man's date is in the locale's
# words, and the modes of what is staged follow the umask.
export TZ=UTC LC_ALL=C.UTF-8
umask 022
stamp() { find "$@" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +; }

# The Debian package: the install rules of packaging/, the manual page made
# from the program just built. cpack makes it; it is then packed again by
# dpkg-deb, which gives every member the commit's time and root as owner.
cmake --preset linux -DKST_PACKAGING=ON -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build --preset linux --target Kst90VIIMj3_5Daz kst_package_files
rm -rf build/linux/package dist
mkdir -p dist
cpack --config build/linux/CPackConfig.cmake -B build/linux/package >/dev/null
debs=(build/linux/package/*.deb)
raw=build/linux/package/raw
dpkg-deb -R "${debs[0]}" "$raw"
stamp "$raw"
dpkg-deb --root-owner-group -Zxz --build "$raw" "dist/$(basename "${debs[0]}")" >/dev/null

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
stamp build/windows/package
# The names in a fixed order, without the extra fields (owner, exact times).
(cd build/windows/package && find "Kst90VIIMj3_5Daz-$version" | sort | zip -qX9 - -@) \
  >"dist/Kst90VIIMj3_5Daz-$version-windows.zip"
# The installer carries the same files, with their time stamps.
makensis -V2 -WX -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$PWD/$stage" \
  -DICON="$PWD/resources/icon.ico" -DOUTFILE="$PWD/dist/Kst90VIIMj3_5Daz-$version-setup.exe" \
  packaging/windows/installer.nsi

(cd dist && sha256sum -- *.deb *.zip *.exe >SHA256SUMS)
ls -l dist
