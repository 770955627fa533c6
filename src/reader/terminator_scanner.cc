#include "reader/terminator_scanner.h"

#include "reader/simd_bytes.h"

namespace voxira {

void TerminatorScanner::LookAt(const TextWindow& text, uint64_t from, uint64_t to,
                               uint64_t* last_opener, bool* vowel) const {
  // Words are mostly short: one look at the sixteen bytes up to |to| mostly
  // finds the opener, and gives the vowels with it.
  const size_t count = static_cast<size_t>(to - from + 1);
  unsigned openers = 0;
  unsigned vowels = 0;
  if (to >= text.first + 15 && classes_.HasAsciiVowelsOnly() &&
      simd::WordMasks(text.bytes.data() + (to - 15 - text.first), &openers, &vowels)) {
    const unsigned looked_at = count >= 16 ? 0xFFFFu : (0xFFFFu << (16 - count)) & 0xFFFFu;
    openers &= looked_at;
    vowels &= looked_at;
    if (openers != 0) {
      const int top = 31 - __builtin_clz(openers);
      *last_opener = to - 15 + static_cast<uint64_t>(top);
      *vowel = (vowels >> top) != 0;
      return;
    }
    if (count <= 16) {
      *vowel = vowels != 0;
      return;
    }
  }
  const size_t at = simd::FindLastOf<kOpeners>(text.bytes.data() + (from - text.first), count);
  if (at != simd::kNone) *last_opener = from + at;
  *vowel = HasVowel(text, at != simd::kNone ? from + at : from, to);
}

bool TerminatorScanner::HasVowel(const TextWindow& text, uint64_t from, uint64_t to) const {
  if (to < from) return false;
  const char* data = text.bytes.data() + (from - text.first);
  const size_t count = static_cast<size_t>(to - from + 1);
  if (classes_.HasAsciiVowelsOnly()) return simd::HasAsciiVowel(data, count);
  for (size_t i = 0; i < count; ++i) {
    if (classes_.Is(static_cast<unsigned char>(data[i]), kVowel)) return true;
  }
  return false;
}

}  // namespace voxira
