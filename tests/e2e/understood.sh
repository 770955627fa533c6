#!/usr/bin/env bash
# The English voice is heard as words: a speech recogniser (pocketsphinx with
# Debian's US English model) decodes what VOXIRA said into the sink, in the C
# locale and in en_US.UTF-8, and its word error rate on a few sentences of
# prose stays well under what a broken voice, a wrong sample rate or garbled
# sound gives (espeak-ng's own voice scores about 70 %). Under a fixed clock
# (faketime), DATE on 9 March is heard with the month's name, and TIME with
# its hours. A Cyrillic sentence in an English locale is still spoken, by
# espeak-ng. Needs flite's voice and the recogniser: skipped without them.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../lib
source "$(dirname "$0")/../lib/harness.sh"
harness_begin "$@"
if [[ "$(english_voice)" != flite ]] || ! recogniser_installed; then
  echo "flite's voice or pocketsphinx is not installed: skipped"
  exit 77
fi
start_server

# The highest word error rate that passes; flite's voice scores a few per
# cent on these sentences.
bound=25
mapfile -t prose < <(prose_sentences | head -n 5)
printf '%s\n' "${prose[@]}" >"$WORK/meant.txt"
for locale in C.UTF-8 en_US.UTF-8; do
  LAUNCH=(env "LANG=$locale")
  recordings=()
  for i in "${!prose[@]}"; do
    run_recorded "${prose[i]}"
    [[ "$CODE" == 0 && -z "$OUT$ERR" ]] || fail "$locale: exit code $CODE, printed '$OUT$ERR'"
    cp "$WORK/recording.raw" "$WORK/prose$i.raw"
    recordings+=("$WORK/prose$i.raw")
  done
  recognised_words "${recordings[@]}" >"$WORK/heard.txt"
  rate=$(word_error_rate "$WORK/meant.txt" "$WORK/heard.txt")
  if at_most "$rate" "$bound"; then
    pass "$locale: word error rate ${rate} % on ${#prose[@]} sentences"
  else
    fail "$locale: word error rate ${rate} % (heard: $(tr '\n' '|' <"$WORK/heard.txt"))"
  fi
done

# The clock stands still at the given moment for the program's own calls;
# its steady clock, which times its waits, runs on.
LAUNCH=(env FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f "@2026-03-09 10:00:00")
# keyword | the start of a word that must be heard. The recogniser's
# spelling of a word's end varies from one recording to the next ("march",
# "marge"); digits read out ("zero three", "one zero") never begin so.
for case in "DATE|mar" "TIME|hour"; do
  run_recorded "${case%%|*}"
  heard=$(recognised_words "$WORK/recording.raw")
  if [[ "$CODE" == 0 && -z "$OUT$ERR" && " $heard" == *" ${case#*|}"* ]]; then
    pass "${case%%|*} under a fixed clock: heard '$heard'"
  else
    fail "${case%%|*} under a fixed clock: heard '$heard', exit code $CODE, printed '$OUT$ERR'"
  fi
done

LAUNCH=(env LANG=C.UTF-8)
cyrillic='Добрый день, как у вас дела сегодня?'
printf '%s\n' "$cyrillic" >"$WORK/cyrillic.txt"
WHAT="a Cyrillic sentence in the C locale"
run_recorded "$cyrillic"
expect_spoken_like "$WHAT" "$(espeak_seconds "$WORK/cyrillic.txt")"
finish
