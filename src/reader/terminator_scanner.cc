// The word rules of the terminator scanner.

#include "reader/terminator_scanner.h"

#include <iterator>

namespace voxira {

void TerminatorScanner::Judge(std::string_view text, uint64_t first, Terminator* t) {
  AdvanceWordTo(text, first, t->position - 1);
  t->opener = last_opener_;
  // A word with no opener before it is accepted as it stands; one letter
  // between the opener and the terminator is an initial; no vowel from the
  // opener to the terminator makes an abbreviation.
  t->passes_word_rules =
      last_opener_ == 0 || (last_opener_ + 2 != t->position && vowel_since_opener_);
}

// Brings the word state up to position |to|. The last opener is looked for
// back from there, as far as the bytes taken in before, whose state holds
// when none comes after them. Bytes the text has lost at its front were cut
// off: an opener among them would no longer count, so the search stops at
// the text's first byte.
void TerminatorScanner::AdvanceWordTo(std::string_view text, uint64_t first, uint64_t to) {
  const uint64_t from = std::max(word_checked_ + 1, first);
  if (to < from) return;
  const auto begin = text.begin() + static_cast<std::ptrdiff_t>(from - first);
  const auto end = text.begin() + static_cast<std::ptrdiff_t>(to - first + 1);
  const auto is_opener = [this](char c) { return classes_.Is(c, kOpener); };
  const auto is_vowel = [this](char c) { return classes_.Is(c, kVowel); };
  const auto opener =
      std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(begin), is_opener);
  if (opener != std::make_reverse_iterator(begin)) {
    const auto at = std::prev(opener.base());
    last_opener_ = from + static_cast<uint64_t>(at - begin);
    vowel_since_opener_ = std::any_of(at, end, is_vowel);
  } else {
    vowel_since_opener_ = vowel_since_opener_ || std::any_of(begin, end, is_vowel);
  }
  word_checked_ = to;
}

}  // namespace voxira
