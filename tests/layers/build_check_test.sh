#!/usr/bin/env bash
# The build itself refuses an include that climbs a layer: a copy of the
# program's build files and sources, with one reader file that includes a
# front-end header, fails to build the reader's library, and says so in the
# layer check's own words. The unchanged copy passes the check.
# Usage: build_check_test.sh REPOSITORY
set -uo pipefail
repository=$1
work=$(mktemp -d /tmp/voxira-build-check.XXXXXX)
trap 'rm -rf "$work"' EXIT

tree=$work/tree
mkdir -p "$tree/tests"
cp -a "$repository/CMakeLists.txt" "$repository/cmake" "$repository/scripts" "$repository/src" \
  "$repository/tools" "$tree/"
cp -a "$repository/tests/kit" "$tree/tests/"
if ! cmake -S "$tree" -B "$work/build" -G Ninja -DVOXIRA_BUILD_TESTS=OFF >"$work/configure.log" 2>&1; then
  echo "FAILED: the copy does not configure"
  cat "$work/configure.log"
  exit 1
fi

failed=0
check_target=voxira_layer_check
if ! cmake --build "$work/build" --target "$check_target" >"$work/clean.log" 2>&1; then
  echo "FAILED: the unchanged sources fail the layer check"
  cat "$work/clean.log"
  failed=1
fi

printf '#include "front/run_command.h"\n' >>"$tree/src/reader/sentence_end.cc"
if cmake --build "$work/build" --target voxira_reader >"$work/climb.log" 2>&1; then
  echo "FAILED: a reader file that includes front/run_command.h builds"
  failed=1
elif ! grep -q 'src/reader/sentence_end.cc:[0-9]*: front/run_command.h: reader may include only common reader' \
  "$work/climb.log"; then
  echo "FAILED: the build failed without the layer check's message:"
  cat "$work/climb.log"
  failed=1
fi
[[ $failed == 0 ]] && echo "the build refuses a climbing include with the check's message"
exit $failed
