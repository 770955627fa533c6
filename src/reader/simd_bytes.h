#ifndef VOXIRA_SRC_READER_SIMD_BYTES_H_
#define VOXIRA_SRC_READER_SIMD_BYTES_H_

// Searches over plain bytes for the members of the byte sets in
// char_classes.h, sixteen bytes at a time where the processor allows and one
// at a time otherwise. Each set is given as the string that defines it, so
// the sets are written nowhere else. Positions here are 0-based offsets.
//
// Every search takes a Path. The program uses the fast one; the one that
// looks at a byte at a time is what a processor without SSE2 runs, and it
// stays selectable everywhere so that tests can hold the two to the same
// answers on any input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/text.h"
#include "reader/char_classes.h"

namespace voxira {
namespace simd {

constexpr size_t kNone = std::string_view::npos;

enum class Path {
  kFast,    // sixteen bytes at a time where the processor allows it
  kScalar,  // one byte at a time
};

template <const char* kSet, size_t... I>
constexpr bool IsMemberOf(char c, std::index_sequence<I...>) {
  return ((c == kSet[I]) || ...);
}

template <const char* kSet>
constexpr bool IsMember(char c) {
  return IsMemberOf<kSet>(c, std::make_index_sequence<std::char_traits<char>::length(kSet)>());
}

#if defined(__SSE2__)
// The bytes of |v| that equal a member of the set, each member or-ed with
// |bits| first.
template <const char* kSet, size_t... I>
inline __m128i MatchAnyOf(__m128i v, std::index_sequence<I...>,
                          __m128i bits = _mm_setzero_si128()) {
  __m128i hit = _mm_setzero_si128();
  ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_or_si128(_mm_set1_epi8(kSet[I]), bits)))), ...);
  return hit;
}

template <const char* kSet, size_t... I>
constexpr bool AreCapitals(std::index_sequence<I...>) {
  return ((kSet[I] >= 'A' && kSet[I] <= 'Z') && ...);
}

// Bit i is set when byte i of the sixteen at |at| is in the set; with
// |ascii_upper|, when it is once a to z have been upper-cased.
template <const char* kSet, bool ascii_upper = false>
inline unsigned MaskOf(const char* at) {
  constexpr size_t n = std::char_traits<char>::length(kSet);
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  if constexpr (ascii_upper) {
    // For a set of capitals, a byte upper-cases into the set exactly when it
    // is in the set with bit 5 set on both sides: only a capital and its
    // small letter differ in that bit alone.
    static_assert(AreCapitals<kSet>(std::make_index_sequence<n>()), "a set of capitals");
    const __m128i bit5 = _mm_set1_epi8(0x20);
    return static_cast<unsigned>(_mm_movemask_epi8(
        MatchAnyOf<kSet>(_mm_or_si128(v, bit5), std::make_index_sequence<n>(), bit5)));
  } else {
    return static_cast<unsigned>(
        _mm_movemask_epi8(MatchAnyOf<kSet>(v, std::make_index_sequence<n>())));
  }
}
#endif

// Bit i is set when byte i of the |count| bytes at |data| (at most 64) is
// in the set. A whole 64 are looked at as four times sixteen, so that a
// search takes one branch for the lot.
template <const char* kSet, Path kPath = Path::kFast>
inline uint64_t MaskOf64(const char* data, size_t count) {
  uint64_t mask = 0;
#if defined(__SSE2__)
  if (kPath == Path::kFast && count == 64) {
    for (size_t k = 0; k < 4; ++k) {
      mask |= static_cast<uint64_t>(MaskOf<kSet>(data + 16 * k)) << (16 * k);
    }
    return mask;
  }
#endif
  for (size_t i = 0; i < count; ++i) {
    if (IsMember<kSet>(data[i])) mask |= uint64_t{1} << i;
  }
  return mask;
}

// The offset of the last byte of |size| at |data| that is in the set, or
// kNone.
template <const char* kSet, Path kPath = Path::kFast>
inline size_t FindLastOf(const char* data, size_t size) {
  size_t end = size;
#if defined(__SSE2__)
  if (kPath == Path::kFast && size >= 16) {
    for (; end >= 16; end -= 16) {
      const unsigned mask = MaskOf<kSet>(data + end - 16);
      if (mask != 0) return end - 16 + static_cast<size_t>(31 - __builtin_clz(mask));
    }
    if (end == 0) return kNone;
    // The first sixteen bytes, less those already looked at.
    const unsigned mask = MaskOf<kSet>(data) & ((1u << end) - 1);
    return mask != 0 ? static_cast<size_t>(31 - __builtin_clz(mask)) : kNone;
  }
#endif
  while (end > 0) {
    --end;
    if (IsMember<kSet>(data[end])) return end;
  }
  return kNone;
}

// True when |c| upper-cases, by plain ASCII upper-casing, to one of
// kUpperVowels.
constexpr bool IsAsciiVowel(char c) { return IsMember<kUpperVowels>(UpperCaseAsciiByte(c)); }

// The openers and the ASCII vowels among the sixteen bytes at |block|, as
// bit masks (bit i for byte i). The fast path answers false where the
// processor cannot look at sixteen bytes at once, and the caller then
// searches back from the terminator for the word's opener instead; the
// scalar path makes the masks a byte at a time, for the tests.
template <Path kPath = Path::kFast>
inline bool WordMasks(const char* block, unsigned* openers, unsigned* vowels) {
#if defined(__SSE2__)
  if (kPath == Path::kFast) {
    *openers = MaskOf<kOpeners>(block);
    *vowels = MaskOf<kUpperVowels, true>(block);
    return true;
  }
#endif
  *openers = *vowels = 0;
  if (kPath == Path::kFast) return false;
  for (unsigned i = 0; i < 16; ++i) {
    if (IsMember<kOpeners>(block[i])) *openers |= 1u << i;
    if (IsAsciiVowel(block[i])) *vowels |= 1u << i;
  }
  return true;
}

// True when one of the |size| bytes at |data| upper-cases, by plain ASCII
// upper-casing, to one of kUpperVowels.
template <Path kPath = Path::kFast>
inline bool HasAsciiVowel(const char* data, size_t size) {
  size_t at = 0;
#if defined(__SSE2__)
  if (kPath == Path::kFast && size >= 16) {
    for (; size - at >= 16; at += 16) {
      if (MaskOf<kUpperVowels, true>(data + at) != 0) return true;
    }
    // The last sixteen bytes; looking at some twice does no harm here.
    return at != size && MaskOf<kUpperVowels, true>(data + size - 16) != 0;
  }
#endif
  for (; at < size; ++at) {
    if (IsAsciiVowel(data[at])) return true;
  }
  return false;
}

// The offset of the first paragraph break (kParagraphBreak) in the |size|
// bytes at |data|, or kNone.
template <Path kPath = Path::kFast>
inline size_t FindParagraphBreak(const char* data, size_t size) {
  static_assert(sizeof(kParagraphBreak) == 5, "a paragraph break is four bytes");
  size_t at = 0;
#if defined(__SSE2__)
  for (; kPath == Path::kFast && size - at >= 19; at += 16) {
    const char* p = data + at;
    auto is = [p](int k) {
      return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)),
                            _mm_set1_epi8(kParagraphBreak[k]));
    };
    const __m128i hit = _mm_and_si128(_mm_and_si128(is(0), is(1)), _mm_and_si128(is(2), is(3)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask != 0) return at + static_cast<size_t>(__builtin_ctz(mask));
  }
#endif
  const size_t found = std::string_view(data, size).find(kParagraphBreak, at);
  return found;
}

}  // namespace simd
}  // namespace voxira

#endif  // VOXIRA_SRC_READER_SIMD_BYTES_H_
