#!/usr/bin/env bash
# With the bare environment that cron gives a job (HOME and PATH, no
# XDG_RUNTIME_DIR, no PULSE_SERVER), VOXIRA finds the user's sound server
# where a login session puts it, /run/user/<uid>/pulse/native, and is heard.
#
# The test's server listens there only when that folder does not exist yet:
# the test makes it (mode 0700, as systemd-logind does) and removes it
# afterwards. A folder that exists already belongs to a real session of this
# user, which the test must not disturb, so it then skips.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"

RUNTIME_DIR="/run/user/$(id -u)"
# A machine without systemd-logind (a container) may lack /run/user itself;
# then the test makes it too, and takes it away again.
made_root=0
if [[ ! -d /run/user ]] && mkdir -m 0755 /run/user 2>/dev/null; then
  made_root=1
fi
if ! mkdir -m 0700 "$RUNTIME_DIR" 2>/dev/null; then
  ((made_root)) && rmdir /run/user
  echo "skipped: $RUNTIME_DIR exists already (a session of this user) or cannot be made"
  exit 77
fi
trap 'harness_end; rm -rf "$RUNTIME_DIR"; ((made_root)) && rmdir /run/user; true' EXIT
mkdir -m 0700 "$RUNTIME_DIR/pulse"
SERVER_SOCKET="$RUNTIME_DIR/pulse/native"
export PULSE_SERVER="unix:$SERVER_SOCKET"
start_server

printf 'Hello world\n' >"$WORK/said.txt"
want=$(voice_seconds "$WORK/said.txt")
LAUNCH=(env -i "HOME=$HOME" PATH=/usr/bin:/bin)
run_recorded Hello world
expect_spoken_like "Hello world from a cron job's environment" "$want"
finish
