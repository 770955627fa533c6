#!/usr/bin/env bash
# Makes the Windows release from this tree:
#   dist/voxira-<version>-win32.zip   a folder voxira-<version>-win32 with
#                                     VOXIRA.EXE, LICENSE.txt and README.txt
#                                     (both with CR LF line ends, as Notepad
#                                     and every Windows tool expect) and the
#                                     SHA256SUMS of those three
#   dist/SHA256SUMS                   the zip's SHA-256
# The version is the project's (CMakeLists.txt). VOXIRA.EXE is built in a
# folder of its own (build-release-win32, or $1) with the release settings
# and without the tests. The same commit gives the same bytes in any folder:
# the program has no time stamp, and every file in the zip carries the
# last commit's time (SOURCE_DATE_EPOCH, unless it is set already).
# Needs the mingw-w64 cross compiler and zip (scripts/setup.sh --tests).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/release-lib.sh

build=${1:-build-release-win32}
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(source_date_epoch)}
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DVOXIRA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target voxira >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n "$version" ]] || { echo "$0: no project version in $build/CMakeCache.txt" >&2; exit 1; }

name="voxira-$version-win32"
work=$(mktemp -d "${TMPDIR:-/tmp}/voxira-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
folder="$work/$name"
mkdir "$folder"
cp "$build/VOXIRA.EXE" "$folder/VOXIRA.EXE"
sed 's/$/\r/' LICENSE >"$folder/LICENSE.txt"
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' doc/README-windows.txt >"$folder/README.txt"
files=(VOXIRA.EXE LICENSE.txt README.txt)
(cd "$folder" && sha256sum "${files[@]}") >"$folder/SHA256SUMS"
files+=(SHA256SUMS)

# The same bytes every time: fixed modes and times, the files in a fixed
# order, no extra fields (owners, Unix times); zip writes local time, so UTC.
chmod 0644 "${files[@]/#/$folder/}"
touch -d "@$SOURCE_DATE_EPOCH" "$folder" "${files[@]/#/$folder/}"
mkdir -p dist
zip="dist/$name.zip"
rm -f "$zip"
(cd "$work" && TZ=UTC zip -q -X -9 "$OLDPWD/$zip" "$name/" "${files[@]/#/$name/}")
(cd dist && sha256sum "$name.zip") >dist/SHA256SUMS
echo "built $zip ($(stat -c %s "$zip") bytes): $(cut -d' ' -f1 dist/SHA256SUMS)"
