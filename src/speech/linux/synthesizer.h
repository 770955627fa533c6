#ifndef VOXIRA_SRC_SPEECH_LINUX_SYNTHESIZER_H_
#define VOXIRA_SRC_SPEECH_LINUX_SYNTHESIZER_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace voxira {

// A place in the text that a synthesis reports as it reaches it.
enum class TextMark {
  kWord,       // a word begins
  kSentence,   // a sentence begins
  kClauseEnd,  // a clause or a sentence has ended
};

// Receives the samples of a synthesis as they are made.
class SampleSink {
 public:
  virtual ~SampleSink() = default;

  // Takes |count| samples; returns false to stop the synthesis.
  virtual bool OnSamples(const int16_t* samples, size_t count) = 0;

  // The synthesis has reached |mark| at |character| of its text (1 for the
  // first, counted as CharacterOffsets does), within the samples that the
  // next OnSamples call brings or before them.
  virtual void OnMark(TextMark mark, size_t character) {
    static_cast<void>(mark);
    static_cast<void>(character);
  }
};

// Turns text into samples, on the calling thread.
class Synthesizer {
 public:
  virtual ~Synthesizer() = default;

  // Synthesises the NUL-terminated |text| of |size| bytes (NUL not counted)
  // and hands the samples to |sink| as they are made, until the sink stops
  // it. A text the synthesiser cannot take gives no samples, or fewer.
  virtual void Synthesize(const char* text, size_t size, SampleSink& sink) = 0;
};

// Length of the next piece of |text| to hand to the synthesiser, at most
// |max_bytes|: the whole text when it fits, else cut after the last sentence
// end (".", "!" or "?" and a blank), else after the last blank, else before a
// UTF-8 sequence, so that a piece ends where a pause would be natural.
// Always at least one byte of a non-empty text.
size_t NextPieceLength(std::string_view text, size_t max_bytes);

// True when |text| holds nothing but blanks and line ends, at least one of
// them: what the reader hands over for a blank line between paragraphs.
bool IsParagraphBreak(std::string_view text);

// Replaces |*piece| by |bytes| with every NUL byte turned into a space, so
// that a NUL in the text cannot cut off the rest.
void CopyPiece(std::string_view bytes, std::string* piece);

// Turns the character positions that the synthesiser reports into byte
// offsets of its text. Characters are counted as espeak-ng decodes text
// whose encoding it guesses: as UTF-8 up to the first sequence that is not
// valid UTF-8 (or that is the replacement character), and one byte each from
// there on. Sequences the library may still accept, such as overlong forms,
// count as invalid here: the count then goes one byte a character early,
// which only moves an offset back. Cheap for positions that only grow.
class CharacterOffsets {
 public:
  explicit CharacterOffsets(std::string_view text) : text_(text) {}

  // The offset of the byte at which character |character| (1 for the first)
  // begins; the text's size for a character past its end.
  size_t ByteOffset(size_t character);

 private:
  std::string_view text_;
  size_t character_ = 1;  // the character that begins at byte_
  size_t byte_ = 0;
  bool bytewise_ = false;
};

// The other way round: the number (1 for the first) of the character that
// begins at a byte offset of the text, counted as CharacterOffsets counts;
// for an offset inside a character, the number of the one after it. Cheap
// for offsets that only grow.
class CharacterNumbers {
 public:
  explicit CharacterNumbers(std::string_view text) : offsets_(text) {}

  size_t CharacterAt(size_t byte);

 private:
  CharacterOffsets offsets_;
  size_t character_ = 1;  // the character that begins at byte_
  size_t byte_ = 0;
};

// The offset at which the word around byte |offset| of |text| begins: a
// synthesiser may report a word at a byte inside it ("026" of "2026") or at
// the blanks before it. An offset on a blank moves forward to the next
// word, one inside a word back to its start.
size_t WordStartAt(std::string_view text, size_t offset);

// Where to speak a text again from when its stream broke in the middle: the
// start of the clause that was being heard, or, when that lies more than
// |longest_repeat| samples back, of the word. Nothing that was not heard
// is passed over, so a word whose start may still have been in the output
// when it broke is spoken again. Positions in the sound are counts of the
// samples written to the stream.
class ResumePoint {
 public:
  // |start|: where the text's speaking began; kept when no word was heard.
  ResumePoint(size_t start, int64_t longest_repeat)
      : start_(start), longest_repeat_(longest_repeat) {}

  // A word begins at byte |offset| of the text, and all the sound before it
  // lies in the first |written| samples. |begins_clause| when it is the
  // first word of a clause.
  void AddWord(size_t offset, bool begins_clause, int64_t written);

  // The first |heard| samples have surely been heard.
  void Heard(int64_t heard);

  // The byte offset to speak the text again from.
  size_t Offset() const;

 private:
  struct Word {
    size_t offset;
    bool begins_clause;
    int64_t written;
  };

  const size_t start_;
  const int64_t longest_repeat_;
  int64_t heard_ = 0;
  // Words whose start may not have been heard yet, in order.
  std::deque<Word> unheard_;
  // The last word and the last clause whose start has been heard.
  bool have_word_ = false;
  bool have_clause_ = false;
  Word word_{0, false, 0};
  Word clause_{0, false, 0};
};

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_SYNTHESIZER_H_
