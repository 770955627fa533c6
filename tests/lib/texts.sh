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

# Twenty sentences of ordinary news prose, with every number written out:
# what the recogniser's word error rate is measured on.
prose_sentences() {
  printf '%s\n' \
    "The city council met on Tuesday evening to discuss the new budget for the schools." \
    "Heavy rain is expected across the north of the country for most of the weekend." \
    "The company said that its profits had fallen for the third quarter in a row." \
    "Doctors at the hospital are asking people to get their flu shots before the winter." \
    "A small fire in a kitchen closed the restaurant for two days last week." \
    "The museum will open a new exhibition of early photographs in the spring." \
    "Train services between the two cities were delayed after a power failure." \
    "The team won the final match of the season in front of a crowd of fans." \
    "Farmers say the dry summer has left them with a much smaller harvest than usual." \
    "The library is looking for volunteers to help children learn to read." \
    "Police have closed the main road while they repair a broken water pipe." \
    "The president will visit three countries in Europe during the next month." \
    "Prices at the grocery store have gone up again because of higher fuel costs." \
    "A new bridge over the river should make the drive to work much shorter." \
    "The university has hired more teachers to keep its classes small." \
    "Scientists have found a new kind of fish living deep in the ocean." \
    "The airport expects more travelers than ever during the holiday season." \
    "Local shops are hoping that the new market will bring more visitors to town." \
    "The weather service warned that strong winds could knock down trees tonight." \
    "Many families spent the long weekend at the beach enjoying the warm sunshine."
}

# A sentence of sixty words, then a short one: a file whose first sound
# waits for the analysis of a long sentence in a voice that analyses whole
# sentences first.
long_sentence_text() {
  printf '%s\n' \
    "On the first warm morning of the year the old fisherman walked slowly down to the harbour with his dog, his nets and a basket of bread, and he sat for a long time on the stone wall watching the boats come in while the gulls circled overhead and the children from the village ran along the sand." \
    "Then he went home."
}
