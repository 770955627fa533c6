#include "reader/terminator_scanner.h"

#include <algorithm>

#include "reader/simd_bytes.h"

namespace voxira {

void TerminatorScanner::RestartAfter(uint64_t position) {
  walked_ = position;
  word_checked_ = 0;
  last_opener_ = 0;
  vowel_since_opener_ = false;
}

bool TerminatorScanner::PassesWordRules(const TextWindow& text, uint64_t terminator, uint64_t front,
                                        uint64_t* opener) {
  // Bring the word state up to the byte before the terminator, looking only
  // at bytes that it has not taken in yet and that stand after the front.
  const uint64_t word_end = terminator - 1;
  const uint64_t floor = std::max(word_checked_, front);
  const size_t fresh = word_end > floor ? static_cast<size_t>(word_end - floor) : 0;
  unsigned openers = 0;
  unsigned vowels = 0;
  // Words are mostly short: one look at the sixteen bytes that end the word
  // mostly finds its opener, and gives its vowels with it.
  if (fresh != 0 && word_end >= text.first + 15 && classes_.HasAsciiVowelsOnly() &&
      simd::WordMasks(text.bytes.data() + (word_end - 15 - text.first), &openers, &vowels)) {
    const unsigned new_bytes = fresh >= 16 ? 0xFFFFu : (0xFFFFu << (16 - fresh)) & 0xFFFFu;
    openers &= new_bytes;
    vowels &= new_bytes;
    if (openers != 0) {
      const int top = 31 - __builtin_clz(openers);
      last_opener_ = word_end - 15 + static_cast<uint64_t>(top);
      vowel_since_opener_ = (vowels >> top) != 0;
      return Verdict(terminator, front, word_end, opener);
    }
    if (fresh <= 16) {
      if (word_checked_ < front) {
        last_opener_ = 0;
        vowel_since_opener_ = false;
      } else {
        vowel_since_opener_ = vowel_since_opener_ || vowels != 0;
      }
      return Verdict(terminator, front, word_end, opener);
    }
  }
  const size_t at =
      fresh == 0 ? simd::kNone
                 : simd::FindLastOf<kOpeners>(text.bytes.data() + (floor + 1 - text.first), fresh);
  if (at != simd::kNone) {
    last_opener_ = floor + 1 + at;
    vowel_since_opener_ = HasVowel(text, last_opener_, word_end);
  } else if (word_checked_ < front) {
    last_opener_ = 0;  // no opener stands between the front and the word's end
    vowel_since_opener_ = false;
  } else if (fresh != 0 && !vowel_since_opener_) {
    vowel_since_opener_ = HasVowel(text, floor + 1, word_end);
  }
  return Verdict(terminator, front, word_end, opener);
}

bool TerminatorScanner::Verdict(uint64_t terminator, uint64_t front, uint64_t word_end,
                                uint64_t* opener) {
  word_checked_ = std::max(word_checked_, word_end);
  *opener = last_opener_;

  // A word with no opener before it in the text is accepted as it stands.
  if (last_opener_ <= front) return true;
  // One letter between the opener and the terminator: an initial.
  if (last_opener_ + 2 == terminator) return false;
  // No vowel from the opener to the terminator: an abbreviation.
  return vowel_since_opener_;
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
