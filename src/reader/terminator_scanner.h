#ifndef VOXIRA_SRC_READER_TERMINATOR_SCANNER_H_
#define VOXIRA_SRC_READER_TERMINATOR_SCANNER_H_

#include <cstdint>
#include <string_view>

#include "reader/char_classes.h"
#include "reader/simd_bytes.h"

namespace voxira {

// Part of a longer text held in memory: |bytes| are the bytes at the 1-based
// positions |first| to |first| + size - 1 of that text.
struct TextWindow {
  std::string_view bytes;
  uint64_t first = 1;

  uint64_t Last() const { return first + bytes.size() - 1; }
  unsigned char At(uint64_t position) const {
    return static_cast<unsigned char>(bytes[static_cast<size_t>(position - first)]);
  }
};

// A terminator and the verdict of the rules on it.
struct Terminator {
  uint64_t position = 0;
  // A space or a CR follows it, or it is the last byte of the text.
  bool followed = false;
  // Only for a followed one: the last opener before it, 0 when no opener
  // stands after the front of the text. While that opener is part of the
  // text, the one-letter and vowel rules decide.
  uint64_t opener = 0;
  bool passes_word_rules = false;

  // Whether it ends a sentence in the text that begins after |front|.
  bool EndsSentenceAfter(uint64_t front) const {
    return followed && (opener <= front || passes_word_rules);
  }
};

// Walks forward over a text and yields each terminator with its verdict
// under the follower, opener, one-letter and vowel rules; the one place
// where these rules are written. Each byte is looked at a bounded number of
// times however the text is walked, since the word state (the last opener
// and whether a vowel follows it) is carried from one terminator to the next.
class TerminatorScanner {
 public:
  explicit TerminatorScanner(const CharClasses& classes) : classes_(classes) {}

  // Calls |each| with every terminator after the walk's position up to
  // |last| (a position within |text|), in order, judged in the text that
  // begins after |front|, until it returns false. The byte after a
  // terminator must be in |text| too, unless it ends the whole text: then it
  // counts as followed. The walk goes on after the last terminator handed
  // out, or after |last|. Only the bytes after |front| are looked at, so the
  // bytes up to it need not be held. False when |each| stopped the walk.
  template <typename Each>
  bool Walk(const TextWindow& text, uint64_t last, uint64_t front, Each&& each);

  // Starts the walk after |position| instead, forgetting the word state.
  void RestartAfter(uint64_t position);

 private:
  bool PassesWordRules(const TextWindow& text, uint64_t terminator, uint64_t front,
                       uint64_t* opener);
  // The last opener in |from| to |to| (left alone when there is none), and
  // whether a vowel stands from it, or from |from| when there is none, to |to|.
  void LookAt(const TextWindow& text, uint64_t from, uint64_t to, uint64_t* last_opener,
              bool* vowel) const;
  bool HasVowel(const TextWindow& text, uint64_t from, uint64_t to) const;

  const CharClasses& classes_;
  uint64_t walked_ = 0;  // the last position that the walk has passed

  // The word state up to |word_checked_|: the last opener there after the
  // front (0 for none) and whether a vowel stands from it to there.
  uint64_t word_checked_ = 0;
  uint64_t last_opener_ = 0;
  bool vowel_since_opener_ = false;
};

template <typename Each>
bool TerminatorScanner::Walk(const TextWindow& text, uint64_t last, uint64_t front, Each&& each) {
  const uint64_t from = walked_ + 1 > text.first ? walked_ + 1 : text.first;
  if (from > last) return true;
  const uint64_t text_last = text.Last();
  const bool walked_through = simd::ForEachOf<kTerminators>(
      text.bytes.data() + (from - text.first), static_cast<size_t>(last - from + 1),
      [&](size_t offset) {
        Terminator t;
        t.position = from + offset;
        walked_ = t.position;
        // The byte after the end of the text reads as a space.
        t.followed = t.position == text_last || classes_.Is(text.At(t.position + 1), kFollower);
        t.passes_word_rules = t.followed && PassesWordRules(text, t.position, front, &t.opener);
        return each(static_cast<const Terminator&>(t));
      });
  if (walked_through) walked_ = last;
  return walked_through;
}

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_TERMINATOR_SCANNER_H_
