#include "reader/sentence_end.h"

#include <algorithm>

#include "reader/simd_bytes.h"
#include "reader/terminator_scanner.h"

namespace voxira {

namespace {

// The first sentence end after |after|, 0 if none. |*ran_out_unfollowed| tells
// whether the last terminator looked at had no follower: the search then ran
// out in the follower test, which is when it starts over from the front.
uint64_t FirstSentenceEnd(const TextWindow& text, uint64_t after, const CharClasses& classes,
                          bool* ran_out_unfollowed) {
  TerminatorScanner scan(classes);
  scan.HandOutOnlyAfter(after);
  uint64_t found = 0;
  *ran_out_unfollowed = false;
  scan.Walk(text, text.Last(), [&](const Terminator& t) {
    if (t.EndsSentenceAfter(0)) {
      found = t.position;
      return false;
    }
    *ran_out_unfollowed = !t.followed;
    return true;
  });
  return found;
}

}  // namespace

uint64_t MoveBackToParagraphBreak(std::string_view text, uint64_t cut) {
  // The break must end at or before the cut: its first byte at cut - 3 at most.
  if (cut < 4) return cut;
  const size_t at = simd::FindParagraphBreak(text.data(), static_cast<size_t>(cut));
  return at == simd::kNone ? cut : at + 4;
}

int32_t FindSentenceEnd(std::string_view text, int32_t position, const CharClasses& classes) {
  if (text.empty()) return 0;
  const TextWindow window{text, 1};
  const uint64_t after = position < 0 ? 0 : static_cast<uint64_t>(position);
  bool ran_out_unfollowed = false;
  uint64_t end = FirstSentenceEnd(window, after, classes, &ran_out_unfollowed);
  // A search that ran out behind a terminator without a follower starts over
  // from the front, once, unless the text begins with a space or a CR.
  if (end == 0 && ran_out_unfollowed && !classes.Is(window.At(1), kFollower)) {
    end = FirstSentenceEnd(window, 0, classes, &ran_out_unfollowed);
  }
  return static_cast<int32_t>(end == 0 ? 0 : MoveBackToParagraphBreak(text, end));
}

}  // namespace voxira
