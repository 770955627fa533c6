#ifndef VOXIRA_SRC_READER_SENTENCE_CUTTER_H_
#define VOXIRA_SRC_READER_SENTENCE_CUTTER_H_

#include <cstddef>
#include <cstdint>
#include <vector>
#include <string>
#include <string_view>

#include "reader/char_classes.h"

namespace voxira {

// Keeps the pending text of a file being read aloud and cuts chunks off its
// front exactly where the reading loop does: after each line the search
// starts at the front, and after each cut of p bytes it goes on from byte
// p + 1 of what is left, until a search finds nothing.
//
// Every line is appended behind a CR LF, with each LF in it turned into
// CR LF. Chunks come out as soon as they are certain, also while a long line
// is still arriving. Every terminator is judged once when it arrives, and
// the searches look the verdicts up, so the work is linear in the text's
// size.
class SentenceCutter {
 public:
  explicit SentenceCutter(const CharClasses& classes = CharClasses());

  // Starts a line: appends CR LF and asks for a search from the front.
  void BeginLine();

  // Adds bytes of the current line; it holds no CR.
  void AppendToLine(std::string_view bytes);

  // Ends the current line.
  void EndLine();

  // Moves the next chunk, once it is certain, into |*chunk|. False when there
  // is none for now: more of the line is needed, or the search has run out.
  bool TakeChunk(std::string* chunk);

  // The pending text: everything appended that no chunk has taken.
  std::string_view Pending() const;

 private:
  // A terminator followed as a sentence end must be that is rejected by the
  // one-letter and vowel rules because of its opener; it ends a sentence
  // once that opener has been cut off.
  struct OpenerBound {
    uint64_t position;
    uint64_t opener;
  };

  // Positions in increasing order, taken off the front as the front moves.
  template <typename T>
  class Queue {
   public:
    void PushBack(const T& item) { items_.push_back(item); }
    void DropUpTo(uint64_t front);
    const T* begin() const { return items_.data() + head_; }
    const T* end() const { return items_.data() + items_.size(); }

   private:
    std::vector<T> items_;
    size_t head_ = 0;
  };

  unsigned char ByteAt(uint64_t position) const {
    return static_cast<unsigned char>(text_[position - text_start_ - 1]);
  }
  static const char* FindTerminator(const char* from, const char* to);
  void Classify(uint64_t from, uint64_t to);
  void Settle(uint64_t terminator, bool followed);
  void UpdateWordTo(uint64_t last);
  uint64_t FirstSentenceEndAfter(uint64_t after) const;
  uint64_t FirstBlankLineUpTo(uint64_t limit);
  void Cut(uint64_t end);

  const CharClasses classes_;

  // Positions are 1-based over everything appended so far; text_ holds the
  // bytes after |text_start_|, of which those after |front_| are pending.
  std::string text_;
  uint64_t text_start_ = 0;
  uint64_t front_ = 0;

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

  // The first blank line (CR LF CR LF) known after the front, and where the
  // search for one goes on.
  uint64_t blank_line_ = 0;
  uint64_t blank_line_searched_ = 0;

  bool searching_ = false;
  bool line_complete_ = false;
  uint64_t search_after_ = 0;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_SENTENCE_CUTTER_H_
