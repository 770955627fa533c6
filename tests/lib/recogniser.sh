# shellcheck shell=bash
# Whether speech is understood: pocketsphinx with Debian's US English model
# decodes recordings, and the words it heard are scored against the words
# that were meant, as a word error rate.

# The folder of Debian's pocketsphinx-en-us model.
recogniser_model() {
  echo /usr/share/pocketsphinx/model/en-us
}

# True when the recogniser and its model are installed.
recogniser_installed() {
  command -v pocketsphinx_batch >/dev/null && [[ -f "$(recogniser_model)/en-us.lm.bin" ]]
}

# Decodes the raw recordings (at RATE) $@ and prints what was heard in
# each, one line each, in order, in lower case.
recognised_words() {
  local folder="$WORK/recognised" i=0 recording model
  model=$(recogniser_model)
  rm -rf "$folder"
  mkdir -p "$folder"
  for recording in "$@"; do
    i=$((i + 1))
    sox "${RAW[@]}" "$recording" -r 16000 -b 16 -e signed-integer -c 1 "$folder/u$i.wav"
    echo "u$i" >>"$folder/ctl"
  done
  pocketsphinx_batch -hmm "$model/en-us" -lm "$model/en-us.lm.bin" \
    -dict "$model/cmudict-en-us.dict" -ctl "$folder/ctl" -cepdir "$folder" \
    -cepext .wav -adcin yes -adchdr 44 -hyp "$folder/hyp" >"$folder/log" 2>&1
  # Each line ends with "(u1 -12345)".
  sed 's/ *([^()]*)$//' "$folder/hyp"
}

# The word error rate, in per cent, of the lines of the file $2 (what was
# heard) against those of the file $1 (what was meant, in words): the word
# edits over all lines together, over the words meant. Case and punctuation
# do not count.
word_error_rate() {
  python3 - "$1" "$2" <<'PY'
import re
import sys


def words(line):
    return re.sub(r"[^a-z' ]", " ", line.lower().replace("-", " ")).split()


def edits(a, b):
    row = list(range(len(b) + 1))
    for i, x in enumerate(a, 1):
        previous, row[0] = row[0], i
        for j, y in enumerate(b, 1):
            previous, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, previous + (x != y))
    return row[-1]


meant = [words(line) for line in open(sys.argv[1])]
heard = [words(line) for line in open(sys.argv[2])]
heard += [[]] * (len(meant) - len(heard))
total = sum(len(m) for m in meant)
errors = sum(edits(m, h) for m, h in zip(meant, heard))
print("%.1f" % (100.0 * errors / max(total, 1)))
PY
}
