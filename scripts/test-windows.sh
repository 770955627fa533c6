#!/usr/bin/env bash
# The Windows build and its tests under Wine. Cross-builds VOXIRA.EXE and the
# test programs into build-win32/, checks that the program imports only
# system DLLs, then runs in a private Wine prefix on a virtual X display:
#   - the core's unit tests (the same cases as the native build),
#   - the unit tests of the Win32 platform layer,
#   - the start-up that runs out of memory, with the program's own runtime
#     replacements,
#   - the end-to-end tests of VOXIRA.EXE, with real message boxes.
# Needs what `scripts/setup.sh --tests` installs. Exits non-zero on failure.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-win32
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build "$build" --target voxira voxira_unit_tests voxira_win32_tests start_up_memory_test \
  voxira_e2e_tests test_voice

program="$build/VOXIRA.EXE"
echo "== $program: $(stat -c %s "$program") bytes"
imports=$(i686-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p')
echo "$imports" | sed 's/^/   imports /'
if grep -viqE '^(KERNEL32|USER32|GDI32|ADVAPI32|ole32|OLEAUT32|msvcrt)\.dll$' <<<"$imports"; then
  echo "VOXIRA.EXE imports a DLL that is not part of Windows" >&2
  exit 1
fi

work=$(mktemp -d /tmp/voxira-wine.XXXXXX)
export WINEPREFIX="$work/prefix" WINEARCH=win32 WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=
cleanup() {
  wineserver -k 2>/dev/null || true
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own, so that message boxes really appear (and block until
# the tests close them). Xvfb picks a free display number and reports it.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
[[ -s "$work/display" ]] || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

echo "== Wine prefix in $WINEPREFIX"
start=$SECONDS
# One server for the whole suite, ended by the clean-up.
mkdir -p "$WINEPREFIX"
wineserver -p
timeout 600 wineboot -i </dev/null >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; exit 1; }
# Without a window manager Wine waits two seconds for every closing window
# to be withdrawn; unmanaged windows close at once.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
# A crash ends the program with a backtrace instead of a dialog that waits.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
echo "   ready in $((SECONDS - start)) s"

status=0
for tests in tests/unit/voxira_unit_tests.exe tests/wine/voxira_win32_tests.exe \
             tests/wine/start_up_memory_test.exe tests/wine/voxira_e2e_tests.exe; do
  echo "== $tests under Wine"
  timeout 900 wine "$build/$tests" </dev/null || status=1
done
exit $status
