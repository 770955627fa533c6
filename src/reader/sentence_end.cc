#include "reader/sentence_end.h"

#include <algorithm>

namespace voxira {

namespace {

// Walks forward over a text, knowing for every terminator it reaches the last
// opener and the last vowel before it, so that no backward scan is needed.
class Scan {
 public:
  Scan(std::string_view text, const CharClasses& classes) : text_(text), classes_(classes) {}

  unsigned char At(int64_t position) const {
    return position > static_cast<int64_t>(text_.size())
               ? ' '
               : static_cast<unsigned char>(text_[static_cast<size_t>(position - 1)]);
  }

  // The first terminator at or after |from|, 0 if none.
  int64_t NextTerminator(int64_t from) const {
    for (int64_t i = std::max<int64_t>(from, 1); i <= Length(); ++i) {
      if (classes_.Is(At(i), kTerminator)) return i;
    }
    return 0;
  }

  // True when the terminator at |p| ends a sentence by the opener and vowel
  // rules (the follower has been tested already).
  bool Accepts(int64_t p) {
    SweepTo(p);
    if (last_opener_ == 0) return true;
    if (last_opener_ == p - 2) return false;
    return last_vowel_ >= last_opener_;
  }

  int64_t Length() const { return static_cast<int64_t>(text_.size()); }

 private:
  // Brings the last opener and vowel up to date for bytes 1 to |p| - 1.
  void SweepTo(int64_t p) {
    if (p <= swept_) {  // searching again from the start
      swept_ = 0;
      last_opener_ = 0;
      last_vowel_ = 0;
    }
    for (int64_t i = swept_ + 1; i < p; ++i) {
      const uint8_t c = classes_[At(i)];
      if (c & kOpener) last_opener_ = i;
      if (c & kVowel) last_vowel_ = i;
    }
    swept_ = p - 1;
  }

  std::string_view text_;
  const CharClasses& classes_;
  int64_t swept_ = 0;
  int64_t last_opener_ = 0;
  int64_t last_vowel_ = 0;
};

}  // namespace

int32_t FindSentenceEnd(std::string_view text, int32_t position, const CharClasses& classes) {
  Scan scan(text, classes);
  int64_t p = scan.NextTerminator(static_cast<int64_t>(position) + 1);
  int restarts = 0;
  while (p != 0) {
    // The terminator must be followed by a space, a CR or the end of text.
    while (!classes.Is(scan.At(p + 1), kFollower)) {
      p = scan.NextTerminator(p + 1);
      if (p == 0) {
        if (text.empty() || classes.Is(scan.At(1), kFollower)) return 0;
        if (++restarts == 2) return 0;
        p = scan.NextTerminator(1);
      }
    }
    if (scan.Accepts(p)) {
      const size_t blank_line = text.find("\r\n\r\n");
      if (blank_line != std::string_view::npos && static_cast<int64_t>(blank_line) + 4 <= p) {
        p = static_cast<int64_t>(blank_line) + 4;
      }
      return static_cast<int32_t>(p);
    }
    p = scan.NextTerminator(p + 1);
  }
  return 0;
}

}  // namespace voxira
