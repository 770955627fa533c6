#ifndef VOXIRA_SRC_READER_CUT_RULES_H_
#define VOXIRA_SRC_READER_CUT_RULES_H_

#include <cstdint>
#include <string_view>

#include "reader/char_classes.h"
#include "reader/simd_bytes.h"
#include "reader/terminator_scanner.h"

namespace voxira {

// The rules of one search for a cut that look at the pending text as a
// whole, rather than at one terminator (those are in terminator_scanner.h):
// when a search that found nothing starts over from the front, and how a
// blank line moves a cut back. FindSentenceEnd and the sentence cutter find
// sentence ends in different ways, the one by walking its text, the other by
// looking up the terminators it judged as they arrived; both apply these
// rules through FindCut, so that they are written here and nowhere else.
//
// Positions are 1-based positions in |text|; the pending text is the part of
// |text| after |front| (FindSentenceEnd's text is all pending, front 0; the
// cutter's text still holds some bytes that it has cut off).

// What the search for the first sentence end after a position found.
struct SearchResult {
  uint64_t end = 0;  // the sentence end, 0 for none
  // Only when there is none: the last terminator after the position has no
  // follower, so that the search ran out in the follower test.
  bool ran_out_unfollowed = false;
};

// A search that ran out in the follower test starts over from the front,
// unless the pending text begins with a space or a CR (or is empty, which
// reads as a space).
inline bool StartsOverFromFront(const SearchResult& found, std::string_view text, uint64_t front,
                                const CharClasses& classes) {
  return found.end == 0 && found.ran_out_unfollowed && front < text.size() &&
         !classes.Is(ByteAt(text, front + 1), kFollower);
}

// The paragraph rule: when the pending text up to |cut| holds a blank line
// (CR LF CR LF), the cut moves back to the last byte of the first one.
inline uint64_t MoveBackToBlankLine(std::string_view text, uint64_t front, uint64_t cut) {
  constexpr uint64_t kBlankLine = sizeof(kParagraphBreak) - 1;
  if (cut - front < kBlankLine) return cut;
  const size_t at = simd::FindParagraphBreak(text.data() + front, static_cast<size_t>(cut - front));
  // |at| counts from 0 after the front, so the blank line's last byte is at
  // position front + at + 4.
  return at == simd::kNone ? cut : front + at + kBlankLine;
}

// One search for a cut in the pending text of |text|, from after |after|:
// the position of the cut, 0 for none. |first_end_after(position)| gives
// the SearchResult for the first sentence end after |position|, in |text|.
// While |text_complete| is false more bytes are still to come at its end,
// which may bring the sentence end the search did not find; so it does not
// start over yet.
//
// A search starts over at most once: on what FindSentenceEnd is handed,
// once is all it ever takes, and on any other text the second search's
// answer stands.
template <typename FirstEndAfter>
uint64_t FindCut(std::string_view text, uint64_t front, uint64_t after, bool text_complete,
                 const CharClasses& classes, FirstEndAfter&& first_end_after) {
  SearchResult found = first_end_after(after);
  if (text_complete && StartsOverFromFront(found, text, front, classes)) {
    found = first_end_after(front);
  }
  return found.end == 0 ? 0 : MoveBackToBlankLine(text, front, found.end);
}

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_CUT_RULES_H_
