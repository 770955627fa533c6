# Measurements of recordings in 10 ms frames, for the tests and benchmarks
# that judge rhythm and what was heard. Source it after lib.sh. A frame is
# silent when its RMS level is below -40 dBFS (327.68 of 32768).
#
# Frames are 220 samples at 22050 Hz (9.98 ms), so that od hands awk one
# frame a line.

# Eight one-line sentences, read one chunk each from a file with CR LF line
# ends: the paragraph whose rhythm the tests and benchmarks compare with
# espeak-ng's. Two end in "?" and "!", whose pauses differ from a full stop's.
PARAGRAPH=(
  "This is the first sentence of a short story."
  "It goes on with a second one."
  "Does the third one ask a question?"
  "The fourth one shouts!"
  "Then comes the fifth sentence of the story."
  "The sixth one is a little longer than the others before it."
  "Seven."
  "And the eighth sentence ends the story."
)

FRAME_SECONDS=$(awk -v r="$RATE" 'BEGIN { printf "%.6f", 220 / r }')

# Seconds of sound in the raw recordings $@ (all silent frames left out).
voiced_seconds() {
  cat "$@" | od -v -An -t d2 -w440 | awk -v f="$FRAME_SECONDS" '
    { s = 0; for (i = 1; i <= NF; i++) s += $i * $i; if (sqrt(s / NF) >= 327.68) n++ }
    END { printf "%.3f\n", n * f }'
}

# The silences between sounds in the raw recording $1 that last at least $2
# seconds: one line each, "START LENGTH" in seconds from the recording's
# start. Silence before the first sound and after the last is not listed.
silences() {
  od -v -An -t d2 -w440 "$1" | awk -v f="$FRAME_SECONDS" -v min="$2" '
    { s = 0; for (i = 1; i <= NF; i++) s += $i * $i
      if (sqrt(s / NF) >= 327.68) {
        if (heard && run * f >= min) printf "%.3f %.3f\n", start * f, run * f
        heard = 1; run = 0
      } else {
        if (run == 0) start = NR - 1
        run++
      } }'
}
