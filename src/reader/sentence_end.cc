// FindSentenceEnd: one search for a cut, on a whole text.

#include "reader/sentence_end.h"

#include "reader/cut_rules.h"
#include "reader/terminator_scanner.h"

namespace voxira {

int32_t FindSentenceEnd(std::string_view text, int32_t position, const CharClasses& classes) {
  const uint64_t after = position < 0 ? 0 : static_cast<uint64_t>(position);
  // Each search walks the text afresh, from just after where it begins.
  auto first_end_after = [&](uint64_t from) {
    TerminatorScanner scan(classes, from);
    SearchResult found;
    scan.Walk(text, 1, text.size(), [&](const Terminator& t) {
      if (t.EndsSentenceAfter(0)) {
        found.end = t.position;
        return false;
      }
      found.ran_out_unfollowed = !t.followed;
      return true;
    });
    return found;
  };
  return static_cast<int32_t>(FindCut(text, after, true, classes, first_end_after));
}

}  // namespace voxira
