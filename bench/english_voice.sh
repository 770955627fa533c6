#!/usr/bin/env bash
# The English voice against espeak-ng's, side by side:
# - how well it is understood: pocketsphinx's word error rate on twenty
#   sentences of news prose (tests/lib/texts.sh), each spoken by voxira as a
#   command tail into a private null sink, in the C locale and in
#   en_US.UTF-8; and espeak-ng's own readings with the voices that voxira
#   uses without flite (en-us for en_US, gmw/en for C);
# - CPU: user and system seconds of `voxira FILE` and `espeak-ng -f FILE`
#   for the twenty sentences, both playing into the sink, over the seconds of
#   speech they make; and their peak resident size.
# First sound is measured by bench/first_sound.sh.
#   bench/english_voice.sh [PATH-TO-VOXIRA]
cd "$(dirname "$0")/.."
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/..
source tests/lib/harness.sh
harness_begin "${1:-build/voxira}"
recogniser_installed || {
  echo "pocketsphinx and pocketsphinx-en-us are needed" >&2
  exit 1
}
start_server
prose_sentences >"$WORK/meant.txt"
mapfile -t prose <"$WORK/meant.txt"
echo "English voice here: $(english_voice)"

# The word error rate of voxira's readings under the locale $1.
voxira_rate() {
  local recordings=() i
  # shellcheck disable=SC2034 # run_recorded runs behind it
  LAUNCH=(env "LANG=$1")
  for i in "${!prose[@]}"; do
    run_recorded "${prose[i]}"
    cp "$WORK/recording.raw" "$WORK/said$i.raw"
    recordings+=("$WORK/said$i.raw")
  done
  recognised_words "${recordings[@]}" >"$WORK/heard.txt"
  word_error_rate "$WORK/meant.txt" "$WORK/heard.txt"
}

# The word error rate of espeak-ng's own readings with the voice $1.
espeak_rate() {
  local recordings=() i
  for i in "${!prose[@]}"; do
    espeak-ng -v "$1" -w "$WORK/reference.wav" "${prose[i]}"
    sox "$WORK/reference.wav" "${RAW[@]}" "$WORK/said$i.raw"
    recordings+=("$WORK/said$i.raw")
  done
  recognised_words "${recordings[@]}" >"$WORK/heard.txt"
  word_error_rate "$WORK/meant.txt" "$WORK/heard.txt"
}

echo "word error rate on ${#prose[@]} sentences:"
printf '  %-28s %5s %%\n' "voxira, C.UTF-8" "$(voxira_rate C.UTF-8)"
printf '  %-28s %5s %%\n' "voxira, en_US.UTF-8" "$(voxira_rate en_US.UTF-8)"
printf '  %-28s %5s %%\n' "espeak-ng -v en-us" "$(espeak_rate en-us)"
printf '  %-28s %5s %%\n' "espeak-ng -v gmw/en" "$(espeak_rate gmw/en)"

# CPU seconds (user and system), speech seconds and peak KiB of "$@"
# reading the file aloud into the sink.
cpu_of() {
  start_recording "$WORK/recording.raw"
  /usr/bin/time -f '%U %S %M' -o "$WORK/time.txt" "$@" </dev/null >/dev/null 2>&1
  stop_recording
  awk -v speech="$(speech_seconds "$WORK/recording.raw")" \
    '{ printf "CPU %.3f s for %.1f s of speech: %.4f of the audio time, peak %.1f MB", $1 + $2, speech, ($1 + $2) / speech, $3 / 1024 }' \
    "$WORK/time.txt"
}
echo "CPU, reading the twenty sentences from a file:"
printf '  %-12s %s\n' voxira "$(cpu_of "$VOXIRA" "$WORK/meant.txt")"
printf '  %-12s %s\n' espeak-ng "$(cpu_of espeak-ng -f "$WORK/meant.txt")"
