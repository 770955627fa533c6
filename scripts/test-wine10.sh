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
source "$(dirname "${BASH_SOURCE[0]}")/wine-lib.sh"

# The sink is recorded at this rate; the tests read it from the environment.
recording_rate=16000

inside() {
  local stage=/stage
  export HOME="$stage/home" XDG_RUNTIME_DIR="$stage/run"
  export PULSE_RUNTIME_PATH="$stage/run/pulse" PULSE_SERVER="unix:$stage/run/native"
  mkdir -p "$HOME" "$PULSE_RUNTIME_PATH"
  chmod 700 "$XDG_RUNTIME_DIR"

  local i
  start_xvfb "$stage" || return 1

  pulseaudio -n --daemonize=no --system=no --use-pid-file=no --disallow-exit \
    --exit-idle-time=-1 --disable-shm=yes --realtime=no --high-priority=no \
    -L "module-null-sink sink_name=null" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$stage/run/native" \
    >"$stage/pulseaudio.log" 2>&1 &
  for ((i = 0; i < 100; i++)); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  pactl info >/dev/null 2>&1 || { cat "$stage/pulseaudio.log" >&2; echo "PulseAudio did not start" >&2; return 1; }
  # A null sink's monitor keeps the clock's pace only while something plays
  # into it, and a sink that has to wake up for a stream loses its start: a
  # silent stream at low latency keeps it running for the whole stage.
  pacat --latency-msec=20 --raw /dev/zero 2>"$stage/keep-awake.log" &
  parec -d null.monitor --raw --format=s16le --rate="$recording_rate" --channels=1 \
    --latency-msec=20 >"$stage/recording.raw" 2>"$stage/parec.log" &
  for ((i = 0; i < 100; i++)); do
    [[ -s "$stage/recording.raw" ]] && break
    sleep 0.05
  done
  [[ -s "$stage/recording.raw" ]] || { echo "the recorder got no samples" >&2; return 1; }

  use_wine_prefix "$stage/prefix"
  echo "   $(wine --version) prefix"
  local start=$SECONDS
  # Its server stays up for the whole stage.
  make_wine_prefix "$stage/wineboot.log" || return 1
  echo "   ready in $((SECONDS - start)) s"

  export VOXIRA_SAPI_RECORDING="Z:${stage//\//\\}\\recording.raw"
  export VOXIRA_SAPI_RECORDING_RATE=$recording_rate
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
mkdir -p "$root/stage"
cp "$repo/scripts/test-wine10.sh" "$repo/scripts/wine-lib.sh" "$root/stage/"

# Enter the root in a mount and PID namespace of its own: the build output is
# bound in read-only at its own path (the tests know their files by it), and
# the stage's processes end with the namespace's first process.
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
  exec chroot "$root" /bin/bash /stage/test-wine10.sh --inside "$build"
' stage "$root" "$build"
