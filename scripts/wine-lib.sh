# shellcheck shell=bash
# What the Wine stages share: scripts/test-windows.sh, and scripts/test-wine10.sh
# inside its Debian 13 root (which gets a copy of this file beside its own).
# Sourced, not run: it only defines functions. Each returns non-zero when a
# step fails, also where the caller's `set -e` does not reach (`f || ...`).

# Configures the cross-build of VOXIRA.EXE and its tests into the folder $1.
# Runs from the top of the tree.
configure_win32() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
}

# A display of our own, so that message boxes really appear (and block until
# the tests close them). Xvfb picks a free display number and reports it into
# $1/display; its messages go to $1/xvfb.log. Sets DISPLAY, and xvfb_pid to
# the server's process.
start_xvfb() {
  local dir=$1 i
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
  # shellcheck disable=SC2034  # for the caller, which ends the server
  xvfb_pid=$!
  for ((i = 0; i < 100; i++)); do
    [[ -s "$dir/display" ]] && break
    sleep 0.1
  done
  [[ -s "$dir/display" ]] || { cat "$dir/xvfb.log" >&2; echo "Xvfb did not start" >&2; return 1; }
  local display
  display=$(head -n1 "$dir/display") || return
  export DISPLAY=":$display"
}

# Points every Wine command after it at the 32-bit prefix $1. Set before
# anything that may run `wineserver -k`, so that it ends this prefix's server
# and no other.
use_wine_prefix() {
  export WINEPREFIX=$1 WINEARCH=win32 WINEDEBUG=-all
  # No Mono or Gecko: nothing here needs them, and their installers would ask.
  export WINEDLLOVERRIDES="mscoree,mshtml="
}

# Makes the prefix that use_wine_prefix named, with one server that stays up
# until `wineserver -k`: a run that started while a server shut down would
# wait for it. wineboot's messages go to the file $1, shown if it fails.
make_wine_prefix() {
  local log=$1
  mkdir -p "$WINEPREFIX" || return
  wineserver -p || return
  timeout 600 wineboot -i </dev/null >"$log" 2>&1 || { cat "$log" >&2; return 1; }
  # Without a window manager Wine waits two seconds for every closing window
  # to be withdrawn; unmanaged windows close at once.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null || return
  # A crash ends the program with a backtrace instead of a dialog that waits.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    >/dev/null || return
}
