#!/usr/bin/env bash
# VOXIRA.EXE against a real speech API: Wine 10's, in a clean Debian 13 root.
# The tests' tone engine (tests/wine/sapi) is registered as the default voice
# and plays into a PulseAudio null sink whose monitor is recorded; the tests
# measure every text's tone and the program's exit against that recording.
#
# Runs as root (it makes the root with mmdebstrap and enters it with
# unshare). Everything inside lives in a private mount and PID namespace:
# when the stage ends, its Xvfb, PulseAudio, Wine and mounts end with it.
# Needs about 1.5 GB for the root's cache in /var/cache/voxira (made once,
# about a minute) and as much again in /tmp while it runs.
#
#   scripts/test-wine10.sh            build, make the root, run the tests
#   scripts/test-wine10.sh --inside   (inside the root: the part that runs there)
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=scripts/wine-lib.sh
source "$here/wine-lib.sh"
# The private sound server and its recorder, as the end-to-end tests have
# them; the root gets copies in the same places under /stage.
# shellcheck source=tests/lib/harness.sh
source "$here/../tests/lib/harness.sh"
# shellcheck source=tests/lib/server.sh
source "$here/../tests/lib/server.sh"
# shellcheck source=tests/lib/recorder.sh
source "$here/../tests/lib/recorder.sh"

inside() {
  local stage=/stage
  # Where the server and the recorder keep their logs.
  WORK=$stage
  # The sink is recorded at this rate; the tests read it from the environment.
  RATE=16000
  private_sound_home "$stage"
  chmod 700 "$XDG_RUNTIME_DIR"

  start_xvfb "$stage" || return 1
  # The server's silent stream keeps the sink running for the whole stage
  # (a sink that has to wake up for a stream loses its start), and the
  # recorder records it all.
  start_server || return 1
  start_recording "$stage/recording.raw" || return 1

  use_wine_prefix "$stage/prefix"
  echo "   $(wine --version) prefix"
  local start=$SECONDS
  # Its server stays up for the whole stage.
  make_wine_prefix "$stage/wineboot.log" || return 1
  echo "   ready in $((SECONDS - start)) s"

  export VOXIRA_SAPI_RECORDING="Z:${stage//\//\\}\\recording.raw"
  export VOXIRA_SAPI_RECORDING_RATE=$RATE
  local status=0
  timeout 600 wine "$BUILD/tests/wine/voxira_sapi_tests.exe" </dev/null || status=1
  wineserver -k || true
  return $status
}

if [[ "${1:-}" == "--inside" ]]; then
  BUILD=$2
  inside
  exit
fi

if ((EUID != 0)); then
  echo "$0: needs root, to make the Debian 13 root and to enter it" >&2
  exit 1
fi
cd "$(dirname "$0")/.."
repo=$(pwd)
build="$repo/build-win32"
[[ -f "$build/build.ninja" ]] || configure_win32 "$build"
cmake --build "$build" --target voxira tone_engine voxira_sapi_tests

work=$(mktemp -d /tmp/voxira-wine10.XXXXXX)
root="$work/root"
cleanup() {
  # The mounts belong to the stage's own namespace and went with it.
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

start=$SECONDS
bash scripts/debian-root.sh trixie "$root" --arch amd64,i386 \
  wine wine32:i386 xvfb pulseaudio pulseaudio-utils
echo "== Debian 13 root in $root ($(du -sh "$root" | cut -f1)) ready in $((SECONDS - start)) s"
mkdir -p "$root/stage/scripts" "$root/stage/tests/lib"
cp "$repo/scripts/test-wine10.sh" "$repo/scripts/wine-lib.sh" "$root/stage/scripts/"
cp "$repo/tests/lib/harness.sh" "$repo/tests/lib/server.sh" "$repo/tests/lib/recorder.sh" \
  "$root/stage/tests/lib/"

# Enter the root in a mount and PID namespace of its own: the build output is
# bound in read-only at its own path (the tests know their files by it), and
# the stage's processes end with the namespace's first process.
# shellcheck disable=SC2016 # the words of the shell inside
timeout 1200 unshare --mount --pid --fork --kill-child bash -c '
  set -e
  root=$1 build=$2
  mount --make-rprivate /
  # The tmpfs on /tmp first: a build folder that lives under /tmp (a clone
  # in /tmp, say) is bound in below it, not hidden by it.
  mount -t tmpfs tmpfs "$root/tmp"
  mount -t tmpfs tmpfs "$root/dev/shm"
  mkdir -p "$root$build"
  mount --bind "$build" "$root$build"
  mount -o remount,bind,ro "$root$build"
  mount -t proc proc "$root/proc"
  exec chroot "$root" /bin/bash /stage/scripts/test-wine10.sh --inside "$build"
' stage "$root" "$build"
