# shellcheck shell=bash
# The shell harness of the end-to-end tests, the fault tests, the benchmarks
# and the package and Wine 10 stages. Every file in tests/lib only defines
# functions: sourcing one starts nothing, makes no file and changes no
# variable. A test sources this file and calls harness_begin, which loads the
# rest, makes the work folder and the private environment, and stops on exit
# whatever the test started:
#
#   # shellcheck source-path=SCRIPTDIR/../lib
#   source "$(dirname "$0")/../lib/harness.sh"
#   harness_begin "$@"
#
# The variables the harness sets are written in capitals: WORK, VOXIRA,
# TRACE, RATE, RAW, PIDS, FAILURES, LAUNCH, and those that each function
# names.

# Loads the other libraries, then sets up what every test shares. $1 is the
# program under test (VOXIRA); $2, when given, voxira-trace (TRACE).
#
# - WORK: a work folder, removed on exit with everything that was started.
# - HOME, XDG_RUNTIME_DIR, PULSE_RUNTIME_PATH and PULSE_SERVER point into
#   it, so that only the private sound server is reached. A test may put the
#   server's socket elsewhere: it sets SERVER_SOCKET and PULSE_SERVER to
#   match before start_server.
# - The C locale with UTF-8 (VOXIRA speaks in the language of the locale:
#   English, as espeak-ng does by default, unless a test says otherwise; it
#   also keeps the decimal points of the measurements) and no ALSA device,
#   whatever sound hardware the machine has.
# - RATE and RAW: recordings are raw 16-bit mono at 22050 Hz, espeak-ng's own
#   format, so that VOXIRA's output and espeak-ng's reference WAV files are
#   measured alike; RAW holds sox's options for such a file.
harness_begin() {
  local here variable
  here=$(dirname "${BASH_SOURCE[0]}")
  # shellcheck source-path=SCRIPTDIR
  {
    source "$here/server.sh"
    source "$here/recorder.sh"
    source "$here/measures.sh"
    source "$here/run.sh"
    source "$here/verdicts.sh"
    source "$here/texts.sh"
    source "$here/recogniser.sh"
  }
  VOXIRA=$(realpath "${1:?usage: $0 PATH-TO-VOXIRA [PATH-TO-VOXIRA-TRACE]}")
  TRACE=
  [[ -z "${2:-}" ]] || TRACE=$(realpath "$2")

  RATE=22050
  RAW=(-t raw -r "$RATE" -e signed-integer -b 16 -c 1)
  PIDS=()
  FAILURES=0
  LAUNCH=()

  WORK=$(mktemp -d "${TMPDIR:-/tmp}/voxira-e2e.XXXXXX")
  trap harness_end EXIT
  private_sound_home "$WORK"
  # A test may run VOXIRA as another user, who must reach the server's socket.
  chmod 755 "$WORK" "$WORK/run"
  for variable in $(compgen -v LC_) LANGUAGE; do unset "$variable"; done
  export LANG=C.UTF-8
  printf '' >"$WORK/alsa.conf"
  export ALSA_CONFIG_PATH="$WORK/alsa.conf"
}

# Points HOME, XDG_RUNTIME_DIR, PULSE_RUNTIME_PATH, SERVER_SOCKET and
# PULSE_SERVER into the folder $1 (home/ and run/ in it, both made), so that
# only the private sound server is reached.
private_sound_home() {
  export HOME="$1/home"
  export XDG_RUNTIME_DIR="$1/run"
  export PULSE_RUNTIME_PATH="$1/run/pulse"
  SERVER_SOCKET="$1/run/native"
  export PULSE_SERVER="unix:$SERVER_SOCKET"
  mkdir -p "$HOME" "$PULSE_RUNTIME_PATH"
}

# The EXIT trap of harness_begin: stops every process still listed in PIDS
# (thawing those that a test froze) and removes the work folder. A test that
# sets a trap of its own calls it from there.
harness_end() {
  local pid
  for pid in "${PIDS[@]}"; do
    kill -CONT "$pid" 2>/dev/null || true
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${PIDS[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$WORK"
}

# Lists the process $1 for harness_end to stop.
track_pid() {
  PIDS+=("$1")
}

# Takes a process that has been waited for off the list that harness_end
# stops, so that its number, free for reuse, is not signalled later.
forget_pid() {
  local kept=() pid
  for pid in "${PIDS[@]}"; do
    [[ "$pid" == "$1" ]] || kept+=("$pid")
  done
  PIDS=("${kept[@]}")
}

# Kills the processes $@ at once, waits for each and forgets it.
kill_and_reap() {
  local pid
  kill -KILL "$@" 2>/dev/null || true
  for pid in "$@"; do
    { wait "$pid" || true; } 2>/dev/null
    forget_pid "$pid"
  done
}

# Returns 0 as soon as the command $2... succeeds, polled every 50 ms, or 1
# when it still fails after $1 seconds. Readiness is waited for this way,
# never by sleeping a fixed time, so that a loaded machine costs time and
# not a verdict.
wait_until() {
  local polls
  polls=$(awk -v s="$1" 'BEGIN { printf "%d", s * 20 }')
  shift
  while ! "$@"; do
    ((polls-- > 0)) || return 1
    sleep 0.05
  done
}
