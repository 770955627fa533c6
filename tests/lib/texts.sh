# shellcheck shell=bash
# Texts that more than one test or benchmark reads.

# Eight one-line sentences, one a line: the paragraph whose rhythm the tests
# and benchmarks compare with espeak-ng's, each read as one chunk from a
# file with CR LF line ends. Two end in "?" and "!", whose pauses differ from
# a full stop's.
paragraph_sentences() {
  printf '%s\n' \
    "This is the first sentence of a short story." \
    "It goes on with a second one." \
    "Does the third one ask a question?" \
    "The fourth one shouts!" \
    "Then comes the fifth sentence of the story." \
    "The sixth one is a little longer than the others before it." \
    "Seven." \
    "And the eighth sentence ends the story."
}

# Fifteen sentences on CR LF lines, about 45 s of speech: the text read
# through the audio faults.
fifteen_sentences() {
  local i
  for i in one two three four five six seven eight nine ten eleven twelve thirteen fourteen \
    fifteen; do
    printf 'This is sentence number %s of a longer story.\r\n' "$i"
  done
}

# A command tail of 100 000 bytes: "word " 20 000 times.
word_tail() {
  printf 'word %.0s' {1..20000}
}

# The line $1 over and over, joined by the byte $2, $3 bytes in all.
repeated_line() (
  set +o pipefail # yes and tr end on a broken pipe
  yes "$1" | tr '\n' "$2" | head -c "$3"
)
