#!/usr/bin/env bash
# The same commit gives the same bytes wherever it is built: makes the
# Debian packages (scripts/package.sh) and the Windows release
# (scripts/release-windows.sh) twice, each time from a copy of the tree in
# a folder of another name and depth, and compares the .deb packages, the
# zip and VOXIRA.EXE byte for byte. Where they differ, diffoscope shows how.
# Needs what scripts/setup.sh --tests installs.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/release-lib.sh
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(source_date_epoch)}
export DEB_BUILD_OPTIONS="parallel=4${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}"

work=$(mktemp -d "${TMPDIR:-/tmp}/voxira-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
copies=("$work/a/voxira" "$work/second/build/of/the-tree")
for copy in "${copies[@]}"; do
  copy_tree "$copy"
  mkdir -p "$copy.tmp"
  start=$SECONDS
  # Each build also works in a temporary folder of its own.
  if ! (cd "$copy" && TMPDIR="$copy.tmp" bash scripts/package.sh &&
    TMPDIR="$copy.tmp" bash scripts/release-windows.sh) >"$copy.log" 2>&1; then
    tail -n 40 "$copy.log" >&2
    echo "FAIL: the build in $copy failed" >&2
    exit 1
  fi
  echo "   built in $copy in $((SECONDS - start)) s"
done

one=${copies[0]}
two=${copies[1]}
products=()
for file in "$one"/dist/*.deb "$one"/dist/*.zip "$one/build-release-win32/VOXIRA.EXE"; do
  products+=("${file#"$one/"}")
done
failures=0
for product in "${products[@]}"; do
  if cmp -s "$one/$product" "$two/$product"; then
    echo "ok: $product is the same in both: $(sha256sum <"$one/$product" | cut -d' ' -f1)"
  else
    echo "FAIL: $product differs between the two builds; diffoscope says:" >&2
    diffoscope --no-progress --max-report-size 200000 "$one/$product" "$two/$product" 2>&1 |
      head -n 200 >&2 || true
    failures=$((failures + 1))
  fi
done
((${#products[@]} >= 4)) || { echo "FAIL: only ${products[*]} were built" >&2; exit 1; }
((failures == 0)) || exit 1
echo "all checks passed"
