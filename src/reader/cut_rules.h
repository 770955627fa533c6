#ifndef VOXIRA_SRC_READER_CUT_RULES_H_
#define VOXIRA_SRC_READER_CUT_RULES_H_

// The rules of one search for a cut that look at the pending text as a
// whole: when a search that found nothing starts over from the front, and
// how a blank line moves a cut back.

#include <cstdint>
#include <string_view>

#include "reader/char_classes.h"

namespace voxira {

// What the search for the first sentence end after a position found.
struct SearchResult {
  uint64_t end = 0;  // the sentence end, 0 for none
  // Only when there is none: the last terminator after the position has no
  // follower, so that the search ran out in the follower test.
  bool ran_out_unfollowed = false;
};

// One search for a cut in |pending| from after |after|: the position of the
// cut, 0 for none. Positions are 1-based positions in |pending|, and
// |first_end_after(position)| gives the SearchResult for the first sentence
// end after |position|. FindSentenceEnd and the sentence cutter find
// sentence ends in their own ways and share these rules.
//
// While |complete| is false more bytes are still to come at the end of
// |pending|, which may bring the sentence end the search did not find; so
// it does not start over yet.
template <typename FirstEndAfter>
uint64_t FindCut(std::string_view pending, uint64_t after, bool complete,
                 const CharClasses& classes, FirstEndAfter&& first_end_after) {
  SearchResult found = first_end_after(after);
  // A search that ran out in the follower test starts over from the front,
  // unless the text begins with a space or a CR (or is empty, which reads as
  // a space). It does so once: on the texts the reading loop hands over,
  // once is all it ever takes, and on any other text the second answer
  // stands.
  if (complete && found.end == 0 && found.ran_out_unfollowed && !pending.empty() &&
      !classes.Is(pending[0], kFollower)) {
    found = first_end_after(0);
  }
  if (found.end == 0) return 0;
  // When the text up to the cut holds a blank line, the cut moves back to
  // the last byte of the first one.
  const size_t blank_line = pending.substr(0, static_cast<size_t>(found.end)).find(kParagraphBreak);
  if (blank_line == std::string_view::npos) return found.end;
  return blank_line + std::string_view(kParagraphBreak).size();
}

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_CUT_RULES_H_
