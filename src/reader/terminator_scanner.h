#ifndef VOXIRA_SRC_READER_TERMINATOR_SCANNER_H_
#define VOXIRA_SRC_READER_TERMINATOR_SCANNER_H_

// Walks a text front to back and judges each terminator in it by the rules
// that look at the terminator and the word it closes.

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "reader/char_classes.h"

namespace voxira {

// A terminator and the verdict of the rules on it.
struct Terminator {
  uint64_t position = 0;
  // A space or a CR follows it, or it is the last byte of the text.
  bool followed = false;
  // Only for a followed one: the last opener before it in the text, 0 when
  // there is none. While that opener is part of the text, the one-letter and
  // vowel rules decide; once it has been cut off, the word has no opener
  // before it and is accepted as it stands.
  uint64_t opener = 0;
  bool passes_word_rules = false;

  // Whether it ends a sentence in the text that begins after |front|.
  bool EndsSentenceAfter(uint64_t front) const {
    return followed && (opener <= front || passes_word_rules);
  }
};

// Hands out each terminator of a text with its verdict under the follower,
// opener, one-letter and vowel rules: the one place where these rules are
// written. Positions are 1-based. The text may be walked in steps, as it
// grows, and may lose bytes at its front that have been walked over; the
// word state (the last opener and whether a vowel stands after it) is
// carried from one followed terminator to the next, so that no byte is
// looked at more than twice however the text is walked.
class TerminatorScanner {
 public:
  // Terminators up to |start_after| are walked over, not handed out.
  explicit TerminatorScanner(const CharClasses& classes, uint64_t start_after = 0)
      : classes_(classes), walked_(start_after) {}

  // Calls |each| with every terminator after the walk's position up to
  // |last|, in order, until it returns false. |text| holds the text's bytes
  // from position |first| on, and its last byte is the last of the text so
  // far: a terminator there counts as followed, so while more is to come
  // |last| must stop before it. The walk goes on after the last terminator
  // handed out, or after |last|. False when |each| stopped the walk.
  template <typename Each>
  bool Walk(std::string_view text, uint64_t first, uint64_t last, Each&& each);

 private:
  void Judge(std::string_view text, uint64_t first, Terminator* t);
  void AdvanceWordTo(std::string_view text, uint64_t first, uint64_t to);

  const CharClasses& classes_;
  uint64_t walked_;  // the last position that the walk has passed

  // The word state up to |word_checked_|: the last opener there (0 for
  // none) and whether a vowel stands from it to there.
  uint64_t word_checked_ = 0;
  uint64_t last_opener_ = 0;
  bool vowel_since_opener_ = false;
};

template <typename Each>
bool TerminatorScanner::Walk(std::string_view text, uint64_t first, uint64_t last, Each&& each) {
  if (last <= walked_) return true;
  const uint64_t text_last = first + text.size() - 1;
  const auto is_terminator = [this](char c) { return classes_.Is(c, kTerminator); };
  const auto end = text.begin() + static_cast<std::ptrdiff_t>(last - first + 1);
  auto at = text.begin() + static_cast<std::ptrdiff_t>(walked_ + 1 - first);
  for (; (at = std::find_if(at, end, is_terminator)) != end; ++at) {
    Terminator t;
    t.position = first + static_cast<uint64_t>(at - text.begin());
    // The byte after the end of the text reads as a space.
    t.followed = t.position == text_last || classes_.Is(at[1], kFollower);
    if (t.followed) Judge(text, first, &t);
    if (!each(static_cast<const Terminator&>(t))) {
      walked_ = t.position;
      return false;
    }
  }
  walked_ = last;
  return true;
}

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_TERMINATOR_SCANNER_H_
