#ifndef VOXIRA_SRC_READER_SENTENCE_CUTTER_H_
#define VOXIRA_SRC_READER_SENTENCE_CUTTER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reader/char_classes.h"

namespace voxira {

// Reads a text file's bytes into the pending text of the reading loop and
// cuts chunks off its front exactly where that loop does.
//
// The file is taken line by line: CR or CR LF ends a line (also when the pair
// falls across two feeds), a lone LF is an ordinary byte, 0x1A ends the text
// and nothing from it on is read. Every line is appended behind a CR LF, with
// each LF in it turned into CR LF. After each line the search for a cut
// starts at the front; after each cut of p bytes it goes on from byte p + 1
// of what is left, until a search finds nothing.
//
// Chunks come out as soon as they are certain, also while a long line is
// still arriving. Every terminator is judged once when it arrives, and the
// searches look the verdicts up, so the work is linear in the file's size.
class SentenceCutter {
 public:
  explicit SentenceCutter(const CharClasses& classes = CharClasses());

  // Tells how many bytes the file is expected to hold, so that a pending text
  // that grows large can be given room for the rest at once.
  void ExpectFileSize(uint64_t bytes) { expected_size_ = bytes; }

  // Adds the next bytes of the file.
  void Feed(std::string_view bytes);

  // No more bytes will come: a line that has begun ends here.
  void Finish();

  // True once the text has ended at a 0x1A byte; nothing more is read.
  bool TextEnded() const { return text_ended_; }

  // Moves the next chunk, once it is certain, into |*chunk|. False when there
  // is none for now: more of the file is needed, or the searches have run
  // out for every line so far.
  bool TakeChunk(std::string* chunk);

  // Hands over the pending text: everything appended that no chunk took.
  std::string TakePending();

 private:
  // A line of the file, from the CR LF put before it to |end|.
  struct Line {
    uint64_t end;              // 0 while the line goes on
    uint64_t last_terminator;  // the last terminator up to |end|, 0 if none
    bool last_followed;        // whether a space or CR follows that one
  };

  // A followed terminator that the one-letter or vowel rule rejects because
  // of the opener before its word; it ends a sentence once that opener has
  // been cut off.
  struct OpenerBound {
    uint64_t position;
    uint64_t opener;
  };

  // Items in the order they were added, taken off the front.
  template <typename T>
  class Queue {
   public:
    void PushBack(const T& item) { items_.push_back(item); }
    void PopFront();
    bool Empty() const { return head_ == items_.size(); }
    size_t Size() const { return items_.size() - head_; }
    T& At(size_t i) { return items_[head_ + i]; }
    T& Front() { return items_[head_]; }
    T& Back() { return items_.back(); }
    const T* begin() const { return items_.data() + head_; }
    const T* end() const { return items_.data() + items_.size(); }

   private:
    std::vector<T> items_;
    size_t head_ = 0;
  };

  uint64_t TextEnd() const { return text_start_ + text_.size(); }
  unsigned char ByteAt(uint64_t position) const {
    return static_cast<unsigned char>(text_[static_cast<size_t>(position - text_start_ - 1)]);
  }
  void StartLine();
  void EndLine();
  void AppendLineBreak();
  void Classify(uint64_t from);
  void AnnotateLinesBefore(uint64_t position);
  void Settle(uint64_t terminator, bool followed);
  void UpdateWordTo(uint64_t last);
  uint64_t FirstSentenceEndAfter(uint64_t after) const;
  uint64_t FirstBlankLineUpTo(uint64_t limit);
  void Cut(uint64_t end, std::string* chunk);

  const CharClasses classes_;

  // Positions are 1-based over everything appended so far; text_ holds the
  // bytes after |text_start_|, of which those after |front_| are pending.
  // Positions are 64 bits wide everywhere; a difference of two of them
  // always fits in size_t, since both bytes are held in memory.
  std::string text_;
  uint64_t text_start_ = 0;
  uint64_t front_ = 0;

  uint64_t expected_size_ = 0;
  uint64_t fed_ = 0;

  bool in_line_ = false;
  bool after_cr_ = false;  // an LF right now would end the same line
  bool text_ended_ = false;
  Queue<Line> lines_;  // lines whose searches have not run out yet
  // How many complete lines at the front of lines_ know their last terminator.
  size_t annotated_lines_ = 0;
  uint64_t search_after_ = 0;

  uint64_t last_terminator_ = 0;
  bool last_terminator_followed_ = false;
  // A terminator at the very end whose next byte has not arrived yet.
  uint64_t unsettled_ = 0;

  // The last opener up to |word_checked_|, and whether a vowel stands
  // between it and there. Brought up to date backwards from each followed
  // terminator, so each byte is looked at no more than twice.
  uint64_t word_checked_ = 0;
  uint64_t last_opener_ = 0;
  bool vowel_since_opener_ = false;

  // Followed terminators after the front that end a sentence whatever the
  // front, and those that end one only once their opener is cut off.
  Queue<uint64_t> sentence_ends_;
  Queue<OpenerBound> opener_bound_;

  // Blank lines (CR LF CR LF) after the front, noted as they are built: every
  // CR in the text belongs to a CR LF put there, so a blank line is two of
  // them in a row. Past a bound the rest are searched for instead, from
  // |unnoted_blank_lines_| on, so that a file of blank lines without a
  // sentence end cannot make the list grow without end.
  Queue<uint64_t> blank_lines_;
  uint64_t unnoted_blank_lines_ = 0;
  uint64_t last_line_break_end_ = 0;  // where the last CR LF put in ends
  uint64_t blank_line_found_ = 0;     // the last one the search found
  uint64_t blank_line_searched_ = 0;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_SENTENCE_CUTTER_H_
