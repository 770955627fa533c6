# shellcheck shell=bash
# Measurements of recordings and of time. Recordings are raw at RATE (sox's
# options in RAW); WAV files are what espeak-ng writes. Scratch files go to
# WORK.
#
# Some measures take 10 ms frames: 220 samples at 22050 Hz (9.98 ms), so
# that od hands awk one frame a line. A frame is silent when its RMS level
# is below -40 dBFS (327.68 of 32768).

# The wall clock now, for seconds_since.
now() {
  date +%s.%N
}

# Seconds from $1 (a reading of now) until now, to the millisecond.
seconds_since() {
  awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'
}

# True when $1 is at most $2.
at_most() {
  awk -v s="$1" -v max="$2" 'BEGIN { exit !(s <= max) }'
}

# True when $1 is at least $2.
at_least() {
  awk -v s="$1" -v min="$2" 'BEGIN { exit !(s >= min) }'
}

# True when $1 lies within $3 to $4 times $2.
within_ratio() {
  awk -v a="$1" -v b="$2" -v lo="$3" -v hi="$4" 'BEGIN { exit !(b > 0 && a >= lo * b && a <= hi * b) }'
}

# The median of the numbers on stdin, one a line.
median() {
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Wall seconds of one run of "$@", its input and output discarded.
seconds_of() {
  local start
  start=$(now)
  "$@" </dev/null >/dev/null
  seconds_since "$start"
  echo
}

# Seconds from the first to the last sound in a recording or WAV file ($1;
# raw when it ends in .raw), 0 when it holds nothing but silence.
speech_seconds() {
  local input=("$1")
  [[ "$1" == *.raw ]] && input=("${RAW[@]}" "$1")
  sox "${input[@]}" -t wav "$WORK/trimmed.wav" \
    silence 1 0.01 1% reverse silence 1 0.01 1% reverse
  soxi -D "$WORK/trimmed.wav"
}

# Seconds of silence at the start of a recording $1, all of it when it holds
# nothing else.
leading_silence() {
  sox "${RAW[@]}" "$1" -t wav "$WORK/trimmed.wav" silence 1 0.01 1%
  awk -v all="$(sox "${RAW[@]}" "$1" -n stat 2>&1 | awk '/^Length/ {print $3}')" \
    -v rest="$(soxi -D "$WORK/trimmed.wav")" 'BEGIN { printf "%.3f", all - rest }'
}

# The loudest sample of a recording $1, from 0 to 1.
peak_level() {
  sox "${RAW[@]}" "$1" -n stat 2>&1 | awk '/^Maximum amplitude/ {print $3}'
}

# True when flite's English voice is installed: VOXIRA then speaks English
# (and in the C locale) with it, and espeak-ng only in other languages.
flite_installed() {
  # Not through grep -q, which may end the listing with SIGPIPE, and that
  # counts as a failure under pipefail.
  [[ "$("$(command -v ldconfig || echo /sbin/ldconfig)" -p)" == *"libflite_cmu_us_rms.so.1 "* ]]
}

# The voice that VOXIRA speaks English with here: flite or espeak-ng.
english_voice() {
  if flite_installed; then echo flite; else echo espeak-ng; fi
}

# The sample rate of VOXIRA's English voice, as it reaches an ALSA device.
english_voice_rate() {
  if flite_installed; then echo 16000; else echo 22050; fi
}

# The English voice's own reading of the text in file $1, as a WAV file $2:
# flite's `-voice rms`, or espeak-ng's.
english_reference() {
  if flite_installed; then
    flite -voice rms -f "$1" -o "$2"
  else
    espeak-ng -w "$2" -f "$1"
  fi
}

# Seconds of speech in the English voice's own reading of the text in file
# $1.
voice_seconds() {
  english_reference "$1" "$WORK/reference.wav"
  speech_seconds "$WORK/reference.wav"
}

# The English voice's own reading of the text in file $1, as a raw recording
# $2.
voice_recording() {
  english_reference "$1" "$WORK/reference.wav"
  sox "$WORK/reference.wav" "${RAW[@]}" "$2"
}

# Seconds of speech in espeak-ng's own reading of the text in file $1.
espeak_seconds() {
  espeak-ng -w "$WORK/reference.wav" -f "$1"
  speech_seconds "$WORK/reference.wav"
}

# espeak-ng's own reading of the text in file $1, as a raw recording $2.
espeak_recording() {
  espeak-ng -w "$WORK/reference.wav" -f "$1"
  sox "$WORK/reference.wav" "${RAW[@]}" "$2"
}

# espeak-ng's German voice's own reading of the text in file $1, as a raw
# recording $2: the voice that VOXIRA picks for a German locale.
espeak_german_recording() {
  espeak-ng -v de -w "$WORK/reference.wav" -f "$1"
  sox "$WORK/reference.wav" "${RAW[@]}" "$2"
}

# Seconds of sound in the raw recordings $@ (all silent frames left out).
voiced_seconds() {
  cat "$@" | od -v -An -t d2 -w440 | awk -v f="$(frame_seconds)" '
    { s = 0; for (i = 1; i <= NF; i++) s += $i * $i; if (sqrt(s / NF) >= 327.68) n++ }
    END { printf "%.3f\n", n * f }'
}

# The silences at the sentence boundaries of one recorded run of "$@" (at
# least 0.15 s each), their lengths on one line: what the rhythm benchmarks
# compare with espeak-ng's.
boundary_silences() {
  start_recording "$WORK/paragraph.raw"
  "$@" </dev/null >/dev/null
  stop_recording
  silences "$WORK/paragraph.raw" 0.15 | awk '{ printf "%s ", $2 } END { print "" }'
}

# The silences between sounds in the raw recording $1 that last at least $2
# seconds: one line each, "START LENGTH" in seconds from the recording's
# start. Silence before the first sound and after the last is not listed.
silences() {
  od -v -An -t d2 -w440 "$1" | awk -v f="$(frame_seconds)" -v min="$2" '
    { s = 0; for (i = 1; i <= NF; i++) s += $i * $i
      if (sqrt(s / NF) >= 327.68) {
        if (heard && run * f >= min) printf "%.3f %.3f\n", start * f, run * f
        heard = 1; run = 0
      } else {
        if (run == 0) start = NR - 1
        run++
      } }'
}

# The length of a frame in seconds.
frame_seconds() {
  awk -v r="$RATE" 'BEGIN { printf "%.6f", 220 / r }'
}
