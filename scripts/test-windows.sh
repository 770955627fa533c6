#!/usr/bin/env bash
# The Windows build and its tests under Wine. Cross-builds VOXIRA.EXE and the
# test programs into build-win32/, checks that the program imports only
# system DLLs, then runs in a private Wine prefix on a virtual X display:
#   - the core's unit tests (the same cases as the native build),
#   - the unit tests of the Win32 platform layer,
#   - the start-up that runs out of memory, with the program's own runtime
#     replacements,
#   - the end-to-end tests of VOXIRA.EXE, with real message boxes, and those
#     of its texts under code page 1251 once more in a Russian locale.
# Needs what `scripts/setup.sh --tests` installs. Exits non-zero on failure.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine-lib.sh

build="build-win32"
configure_win32 "$build"
cmake --build "$build" --target voxira voxira_unit_tests voxira_win32_tests start_up_memory_test \
  voxira_e2e_tests test_voice

program="$build/VOXIRA.EXE"
echo "== $program: $(stat -c %s "$program") bytes"
imports=$(i686-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p')
while read -r dll; do echo "   imports $dll"; done <<<"$imports"
if grep -viqE '^(KERNEL32|USER32|GDI32|ADVAPI32|ole32|OLEAUT32|msvcrt)\.dll$' <<<"$imports"; then
  echo "VOXIRA.EXE imports a DLL that is not part of Windows" >&2
  exit 1
fi

work=$(mktemp -d /tmp/voxira-wine.XXXXXX)
use_wine_prefix "$work/prefix"
xvfb_pid=
# shellcheck disable=SC2317  # run by the EXIT trap, which shellcheck 0.9 does not follow
cleanup() {
  wineserver -k 2>/dev/null || true
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work" || exit 1

echo "== Wine prefix in $WINEPREFIX"
start=$SECONDS
# Its server stays up for the whole suite; the clean-up ends it.
make_wine_prefix "$work/wineboot.log" || exit 1
echo "   ready in $((SECONDS - start)) s"

status=0
for tests in tests/unit/voxira_unit_tests.exe tests/wine/voxira_win32_tests.exe \
             tests/wine/start_up_memory_test.exe tests/wine/voxira_e2e_tests.exe; do
  echo "== $tests under Wine"
  timeout 900 wine "$build/$tests" </dev/null || status=1
done
# Wine takes a process's ANSI code page from its locale.
echo "== tests/wine/voxira_e2e_tests.exe under code page 1251"
if ! output=$(LC_ALL=ru_RU.UTF-8 timeout 300 wine "$build/tests/wine/voxira_e2e_tests.exe" \
  --gtest_filter='*CodePage1251*' </dev/null 2>&1); then
  status=1
fi
echo "$output"
if grep -q '^\[  SKIPPED \]' <<<"$output"; then
  echo "the tests under code page 1251 did not get that code page" >&2
  status=1
fi
exit "$status"
