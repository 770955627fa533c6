#!/usr/bin/env bash
# A file that exists but cannot be opened is neither read nor spoken as a
# name: nothing is heard, nothing printed, and the exit code is 0. A folder is
# no file to read, so its name is spoken like any other text. VOXIRA runs as
# an ordinary user here (root may open any file), against the same server.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"
start_server

cd "$WORK"
# The build tree may not be reachable for another user.
cp "$VOXIRA" "$WORK/voxira"
VOXIRA=$WORK/voxira
if ((EUID == 0)); then
  LAUNCH=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
printf 'This file can be read. It has two sentences.\n' >readable.txt
cp readable.txt secret.txt
chmod 000 secret.txt
mkdir -p notes
printf 'notes\n' >notes.txt

# name | a file whose reading the speech should match, or "silence"
cases=(
  "readable.txt|readable.txt"
  "secret.txt|silence"
  "notes|notes.txt"
)
for case in "${cases[@]}"; do
  name=${case%%|*}
  like=${case#*|}
  WHAT=$name
  run_recorded "$name"
  if [[ "$like" == silence ]]; then
    expect_silence
  else
    expect_spoken_like "$name (like $like)" "$(voice_seconds "$like")"
  fi
done
finish
