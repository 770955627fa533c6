/*
 * Settles the words that the inline LookAt passes on, finding the last opener first so that vowels
 * before it do not count.
 */
#include "reader/terminator_scanner.h"

#include "reader/simd_bytes.h"

namespace voxira {

template <simd::Path kPath>
void TerminatorScanner<kPath>::LookAtLongWord(std::string_view text, uint64_t from, uint64_t to,
                                              uint64_t* last_opener, bool* vowel) const {
  const size_t count = static_cast<size_t>(to - from + 1);
  const size_t at = simd::FindLastOf<kOpeners, kPath>(text.data() + (from - 1), count);
  // With |from| 5 and offset 3 the opener is at position 8; without one, Judge's 0 stays and the
  // earlier opener is kept.
  if (at != simd::kNone) *last_opener = from + at;
  *vowel = HasVowel(text, at != simd::kNone ? from + at : from, to);
}

template <simd::Path kPath>
bool TerminatorScanner<kPath>::HasVowel(std::string_view text, uint64_t from, uint64_t to) const {
  if (to < from) return false;
  const char* data = text.data() + (from - 1);
  const size_t count = static_cast<size_t>(to - from + 1);
  if (classes_.HasAsciiVowelsOnly()) return simd::HasAsciiVowel<kPath>(data, count);
  for (size_t i = 0; i < count; ++i) {
    if (classes_.Is(static_cast<unsigned char>(data[i]), kVowel)) return true;
  }
  return false;
}

// The header only declares the two members above, so both paths are instantiated here for other
// sources to link.
template class TerminatorScanner<simd::Path::kFast>;
template class TerminatorScanner<simd::Path::kScalar>;

}  // namespace voxira
