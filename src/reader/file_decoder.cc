#include "reader/file_decoder.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace voxira {

namespace {

// The byte-order marks that decide how a file is read.
struct Mark {
  std::string_view bytes;
  bool utf16;
  bool big_endian;
};
constexpr Mark kMarks[] = {
    {std::string_view("\xFF\xFE", 2), true, false},
    {std::string_view("\xFE\xFF", 2), true, true},
    {std::string_view("\xEF\xBB\xBF", 3), false, false},
};

constexpr uint32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Writes |code_point| (not a surrogate) as UTF-8.
char* PutCodePoint(uint32_t code_point, char* out) {
  if (code_point < 0x80) {
    *out++ = static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    *out++ = static_cast<char>(0xC0 | (code_point >> 6));
    *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (code_point >> 12));
    *out++ = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (code_point >> 18));
    *out++ = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
  }
  return out;
}

}  // namespace

std::string_view FileDecoder::Decode(std::string_view bytes) {
  if (encoding_ == Encoding::kUndecided) {
    Decide(&bytes);
    if (encoding_ == Encoding::kUndecided) return {};
    if (encoding_ == Encoding::kAsTheyStand && held_count_ != 0) {
      // The bytes held back were no mark after all: they are the text's
      // first bytes. This copy is made once, for the first piece.
      char* const out = Room(held_count_ + bytes.size());
      std::memcpy(out, held_, held_count_);
      if (!bytes.empty()) std::memcpy(out + held_count_, bytes.data(), bytes.size());
      const size_t size = held_count_ + bytes.size();
      held_count_ = 0;
      return std::string_view(out, size);
    }
  }
  if (encoding_ == Encoding::kAsTheyStand) return bytes;
  return DecodeUtf16(bytes);
}

std::string_view FileDecoder::Finish() {
  if (encoding_ == Encoding::kUndecided) {
    // A file shorter than a mark that began like one: its bytes are text.
    encoding_ = Encoding::kAsTheyStand;
    if (held_count_ == 0) return {};
    char* const out = Room(held_count_);
    std::memcpy(out, held_, held_count_);
    const size_t size = held_count_;
    held_count_ = 0;
    return std::string_view(out, size);
  }
  if (encoding_ == Encoding::kAsTheyStand) return {};
  char* const start = Room(8);
  char* out = start;
  // A high surrogate that nothing followed, then half a unit.
  if (high_surrogate_ != 0) out = PutCodePoint(kReplacement, out);
  if (odd_byte_ >= 0) out = PutCodePoint(kReplacement, out);
  high_surrogate_ = 0;
  odd_byte_ = -1;
  return std::string_view(start, static_cast<size_t>(out - start));
}

uint64_t FileDecoder::TextSizeFor(uint64_t file_bytes) const {
  const bool utf16 = encoding_ == Encoding::kUtf16Le || encoding_ == Encoding::kUtf16Be;
  return utf16 ? file_bytes / 2 : file_bytes;
}

void FileDecoder::Decide(std::string_view* bytes) {
  while (encoding_ == Encoding::kUndecided && !bytes->empty()) {
    held_[held_count_++] = bytes->front();
    bytes->remove_prefix(1);
    const std::string_view held(held_, held_count_);
    bool may_be_mark = false;
    for (const Mark& mark : kMarks) {
      if (mark.bytes.substr(0, held_count_) != held) continue;
      if (mark.bytes.size() == held_count_) {
        encoding_ = !mark.utf16       ? Encoding::kAsTheyStand
                    : mark.big_endian ? Encoding::kUtf16Be
                                      : Encoding::kUtf16Le;
        held_count_ = 0;  // the mark is not part of the text
        return;
      }
      may_be_mark = true;
    }
    if (!may_be_mark) encoding_ = Encoding::kAsTheyStand;
  }
}

std::string_view FileDecoder::DecodeUtf16(std::string_view bytes) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const end = at + bytes.size();
  // A unit gives at most three bytes of UTF-8, and a surrogate pair (two
  // units) four. A high surrogate held from the last piece and not followed
  // by its low half adds one U+FFFD, as does a unit that completes half of
  // one: so two units more than the piece holds.
  char* const start = Room((bytes.size() / 2 + 2) * 3);
  char* out = start;
  const bool big_endian = encoding_ == Encoding::kUtf16Be;
  if (odd_byte_ >= 0 && at != end) {
    const uint32_t first = static_cast<uint32_t>(odd_byte_);
    out = PutUnit(big_endian ? first << 8 | *at : first | *at << 8, out);
    odd_byte_ = -1;
    ++at;
  }
  // The path is chosen once a piece, not once a unit.
  using simd::Path;
  if (path_ == Path::kFast) {
    out = big_endian ? DecodeUnits<true, Path::kFast>(at, end, out)
                     : DecodeUnits<false, Path::kFast>(at, end, out);
  } else {
    out = big_endian ? DecodeUnits<true, Path::kScalar>(at, end, out)
                     : DecodeUnits<false, Path::kScalar>(at, end, out);
  }
  if ((end - at) % 2 != 0) odd_byte_ = end[-1];
  return std::string_view(start, static_cast<size_t>(out - start));
}

template <bool kBigEndian, simd::Path kPath>
char* FileDecoder::DecodeUnits(const unsigned char* at, const unsigned char* end, char* out) {
  while (end - at >= 2) {
    const unsigned char* stop = end;
#if defined(__SSE2__)
    // Runs of ASCII, the bulk of most texts, sixteen units at a time: each
    // unit below 0x80 is its own byte of UTF-8. A block that holds anything
    // else is decoded unit by unit.
    if (kPath == simd::Path::kFast && high_surrogate_ == 0) {
      const __m128i beyond_ascii = _mm_set1_epi16(static_cast<short>(0xFF80));
      while (end - at >= 32) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
        if (kBigEndian) {
          a = _mm_or_si128(_mm_slli_epi16(a, 8), _mm_srli_epi16(a, 8));
          b = _mm_or_si128(_mm_slli_epi16(b, 8), _mm_srli_epi16(b, 8));
        }
        const __m128i high_bits = _mm_and_si128(_mm_or_si128(a, b), beyond_ascii);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(high_bits, _mm_setzero_si128())) != 0xFFFF) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a, b));
        at += 32;
        out += 16;
      }
    }
    if (kPath == simd::Path::kFast && end - at > 32) stop = at + 32;
#endif
    while (stop - at >= 2) {
      const uint32_t unit = kBigEndian ? static_cast<uint32_t>(at[0]) << 8 | at[1]
                                       : static_cast<uint32_t>(at[1]) << 8 | at[0];
      at += 2;
      out = PutUnit(unit, out);
    }
  }
  return out;
}

char* FileDecoder::PutUnit(uint32_t unit, char* out) {
  if (high_surrogate_ != 0) {
    const uint32_t high = high_surrogate_;
    high_surrogate_ = 0;
    if (IsLowSurrogate(unit)) {
      return PutCodePoint(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), out);
    }
    out = PutCodePoint(kReplacement, out);
  }
  if (IsHighSurrogate(unit)) {
    high_surrogate_ = unit;
    return out;
  }
  return PutCodePoint(IsLowSurrogate(unit) ? kReplacement : unit, out);
}

char* FileDecoder::Room(size_t bytes) {
  if (bytes > out_capacity_) {
    out_.reset(new char[bytes]);
    out_capacity_ = bytes;
  }
  return out_.get();
}

}  // namespace voxira
