#include "reader/file_decoder.h"

#include <algorithm>
#include <cstring>

#include "common/utf8.h"

namespace voxira {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Writes |code_point| (not a surrogate, at most U+10FFFF) as UTF-8.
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

// The most text that |bytes| bytes of a file can give in any encoding, with
// the character held from the piece before: a byte that is not UTF-8 gives
// a character of the ANSI code page, at most four bytes of UTF-8.
size_t MostTextOf(size_t bytes) { return 4 * (bytes + 4); }

// The two sides of a 16-bit unit in a byte order.
struct UnitBytes {
  unsigned char low;
  unsigned char high;
};

UnitBytes UnitAt(std::string_view bytes, size_t unit, bool big_endian) {
  const auto first = static_cast<unsigned char>(bytes[2 * unit]);
  const auto second = static_cast<unsigned char>(bytes[2 * unit + 1]);
  return big_endian ? UnitBytes{second, first} : UnitBytes{first, second};
}

// True when |look| reads as UTF-8: it holds characters beyond ASCII, and
// more of them than bytes that could begin one and do not. Such a byte
// (C2 to F4) stands for a letter in an 8-bit code page (à to ô, Â to ß,
// most of Cyrillic in 1251), whose text has a few pairs that happen to be
// UTF-8 ("É’" is C9 92) but many more letters that are not. A byte that
// never begins a character (80 to BF, quotes and dashes pasted in from such
// a page; C0, C1, F5 to FF) says nothing against UTF-8, and a character that
// the end of the look cuts in two counts as neither.
bool LooksLikeUtf8(std::string_view look) {
  size_t characters = 0;
  size_t broken = 0;
  for (size_t at = 0; at < look.size();) {
    const Utf8Sequence sequence = Utf8SequenceFrom(look, at);
    if (sequence.cut) break;
    if (sequence.length == 0) {
      const auto byte = static_cast<unsigned char>(look[at]);
      if (byte >= 0xC2 && byte <= 0xF4) ++broken;
      ++at;
      continue;
    }
    if (sequence.length > 1) ++characters;
    at += sequence.length;
  }
  return characters > broken;
}

// The strict test for UTF-16 without a mark, in one byte order: text that
// is mostly Latin letters, spaces and digits, whose units have a zero high
// byte, and never a zero byte on the other side. Text in an 8-bit code page
// has no zero bytes, or a stray few: a NUL on every other byte it has not.
bool LooksLikeUtf16(std::string_view look, bool big_endian) {
  constexpr size_t kFewestUnits = 16;
  const size_t units = look.size() / 2;  // an odd last byte is left out
  if (units < kFewestUnits) return false;
  size_t zero_high = 0;
  for (size_t i = 0; i < units; ++i) {
    const UnitBytes unit = UnitAt(look, i, big_endian);
    if (unit.low == 0) return false;
    const uint32_t value = static_cast<uint32_t>(unit.high) << 8 | unit.low;
    if (unit.high == 0) {
      ++zero_high;
      const bool blank =
          value == '\t' || value == '\n' || value == '\v' || value == '\f' || value == '\r';
      if ((value < 0x20 && !blank) || (value >= 0x7F && value < 0xA0)) return false;
    } else if (IsHighSurrogate(value)) {
      if (i + 1 == units) break;  // its low half lies beyond the look
      const UnitBytes next = UnitAt(look, i + 1, big_endian);
      if (!IsLowSurrogate(static_cast<uint32_t>(next.high) << 8 | next.low)) return false;
      ++i;
    } else if (IsLowSurrogate(value) || value == 0xFFFE || value == 0xFFFF) {
      return false;
    }
  }
  return zero_high * 2 >= units;
}

}  // namespace

std::string_view FileDecoder::Decode(std::string_view bytes) { return Take(bytes, false, false); }

std::string_view FileDecoder::DecideNow() { return Take({}, true, false); }

std::string_view FileDecoder::Finish() { return Take({}, true, true); }

uint64_t FileDecoder::TextSizeFor(uint64_t file_bytes) const {
  switch (encoding_) {
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be:
      return file_bytes / 2;
    case Encoding::kUtf32Le:
    case Encoding::kUtf32Be:
      return file_bytes / 4;
    default:
      return file_bytes;
  }
}

std::string_view FileDecoder::Take(std::string_view bytes, bool decide_now, bool file_ended) {
  // The bytes held back until now, when this call decides.
  std::string_view look;
  if (encoding_ == Encoding::kUndecided) {
    const size_t taken = std::min(bytes.size(), kLookBytes - look_.size());
    look_.append(bytes.data(), taken);
    bytes.remove_prefix(taken);
    // Nothing to decide on yet: a pause before the first byte decides nothing.
    if (!Decide(file_ended || (decide_now && !look_.empty()))) return {};
    look = std::string_view(look_).substr(mark_bytes_);
  }
  if (encoding_ == Encoding::kAnsiCodePage && look.empty()) return bytes;

  char* const start = Room(MostTextOf(look.size() + bytes.size()));
  char* out = start;
  if (encoding_ == Encoding::kAnsiCodePage) {
    // Once, for the piece that decided: the look is the text's front.
    std::memcpy(out, look.data(), look.size());
    out += look.size();
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
    out += bytes.size();
  } else {
    out = DecodeInto(look, out);
    out = DecodeInto(bytes, out);
    if (file_ended) out = FinishInto(out);
  }
  if (!look_.empty()) std::string().swap(look_);  // the look's memory goes
  return std::string_view(start, static_cast<size_t>(out - start));
}

bool FileDecoder::Decide(bool decide_now) {
  // The byte-order marks, the longer ones first: FF FE 00 00 is UTF-32,
  // not UTF-16 that begins with a NUL.
  struct Mark {
    std::string_view bytes;
    Encoding encoding;
  };
  static constexpr Mark kMarks[] = {
      {std::string_view("\xFF\xFE\x00\x00", 4), Encoding::kUtf32Le},
      {std::string_view("\x00\x00\xFE\xFF", 4), Encoding::kUtf32Be},
      {std::string_view("\xEF\xBB\xBF", 3), Encoding::kUtf8},
      {std::string_view("\xFF\xFE", 2), Encoding::kUtf16Le},
      {std::string_view("\xFE\xFF", 2), Encoding::kUtf16Be},
  };
  const std::string_view look(look_);
  for (const Mark& mark : kMarks) {
    if (look.substr(0, mark.bytes.size()) == mark.bytes) {
      encoding_ = mark.encoding;
      mark_bytes_ = mark.bytes.size();
      return true;
    }
    // The bytes so far begin this longer mark: wait for the rest of it.
    if (!decide_now && look.size() < mark.bytes.size() &&
        mark.bytes.substr(0, look.size()) == look) {
      return false;
    }
  }
  if (!decide_now && look.size() < kLookBytes) return false;
  encoding_ = LooksLikeUtf8(look)           ? Encoding::kUtf8
              : LooksLikeUtf16(look, false) ? Encoding::kUtf16Le
              : LooksLikeUtf16(look, true)  ? Encoding::kUtf16Be
                                            : Encoding::kAnsiCodePage;
  return true;
}

char* FileDecoder::DecodeInto(std::string_view bytes, char* out) {
  switch (encoding_) {
    case Encoding::kUtf8:
      return DecodeUtf8(bytes, out);
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be:
      return DecodeUtf16(bytes, out);
    case Encoding::kUtf32Le:
    case Encoding::kUtf32Be:
      return DecodeUtf32(bytes, out);
    default:
      return out;
  }
}

char* FileDecoder::DecodeUtf8(std::string_view bytes, char* out) {
  size_t at = 0;
  if (partial_count_ != 0) {
    // The sequence that the last piece ended inside, with as many bytes of
    // this one as it can need: the sequences that begin among the held
    // bytes are settled first.
    char joined[sizeof partial_ + 3];
    const size_t held = partial_count_;
    const size_t added = std::min<size_t>(bytes.size(), 3);
    std::memcpy(joined, partial_, held);
    if (added != 0) std::memcpy(joined + held, bytes.data(), added);
    const std::string_view both(joined, held + added);
    partial_count_ = 0;
    size_t in_both = 0;
    while (in_both < held) {
      const Utf8Sequence sequence = Utf8SequenceFrom(both, in_both);
      if (sequence.cut) {
        // This piece was too short to complete it: all of it is held now.
        partial_count_ = both.size() - in_both;
        std::memcpy(partial_, both.data() + in_both, partial_count_);
        return out;
      }
      if (sequence.length == 0) {
        out = PutAnsiByte(static_cast<unsigned char>(both[in_both]), out);
        ++in_both;
      } else {
        std::memcpy(out, both.data() + in_both, sequence.length);
        out += sequence.length;
        in_both += sequence.length;
      }
    }
    at = in_both - held;
  }
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte < 0x80) {
      *out++ = static_cast<char>(byte);
      ++at;
      continue;
    }
    const Utf8Sequence sequence = Utf8SequenceFrom(bytes, at);
    if (sequence.cut) {
      partial_count_ = bytes.size() - at;
      std::memcpy(partial_, bytes.data() + at, partial_count_);
      break;
    }
    if (sequence.length == 0) {
      out = PutAnsiByte(byte, out);
      ++at;
      continue;
    }
    std::memcpy(out, bytes.data() + at, sequence.length);
    out += sequence.length;
    at += sequence.length;
  }
  return out;
}

char* FileDecoder::DecodeUtf16(std::string_view bytes, char* out) {
  const bool big_endian = encoding_ == Encoding::kUtf16Be;
  const auto unit_of = [big_endian](uint32_t first, uint32_t second) {
    return big_endian ? first << 8 | second : second << 8 | first;
  };
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const end = at + bytes.size();
  if (partial_count_ != 0 && at != end) {
    // The unit whose first byte ended the last piece.
    out = PutUtf16Unit(unit_of(partial_[0], *at++), out);
    partial_count_ = 0;
  }
  for (; end - at >= 2; at += 2) {
    const uint32_t unit = unit_of(at[0], at[1]);
    // ASCII, the bulk of most texts, is its own byte of UTF-8.
    if (unit < 0x80 && high_surrogate_ == 0) {
      *out++ = static_cast<char>(unit);
    } else {
      out = PutUtf16Unit(unit, out);
    }
  }
  if (at != end) partial_[partial_count_++] = *at;
  return out;
}

char* FileDecoder::DecodeUtf32(std::string_view bytes, char* out) {
  const bool big_endian = encoding_ == Encoding::kUtf32Be;
  for (const char c : bytes) {
    partial_[partial_count_++] = static_cast<unsigned char>(c);
    if (partial_count_ < 4) continue;
    partial_count_ = 0;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | partial_[big_endian ? i : 3 - i];
    const bool valid = value <= 0x10FFFF && !IsHighSurrogate(value) && !IsLowSurrogate(value);
    out = PutCodePoint(valid ? value : kReplacement, out);
  }
  return out;
}

char* FileDecoder::PutUtf16Unit(uint32_t unit, char* out) {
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

char* FileDecoder::PutAnsiByte(unsigned char byte, char* out) const {
  const char32_t character = ansi_[byte - 0x80];
  // Nothing the code page offers may become a line end or a NUL that the
  // file did not hold.
  const bool usable = character >= 0x80 && character <= 0x10FFFF && !IsHighSurrogate(character) &&
                      !IsLowSurrogate(character);
  return PutCodePoint(usable ? character : kReplacement, out);
}

char* FileDecoder::FinishInto(char* out) {
  // A character that the end of the file cut off: the front of a UTF-8
  // sequence or of a unit, or a high surrogate that nothing followed.
  if (high_surrogate_ != 0) out = PutCodePoint(kReplacement, out);
  if (partial_count_ != 0) out = PutCodePoint(kReplacement, out);
  high_surrogate_ = 0;
  partial_count_ = 0;
  return out;
}

char* FileDecoder::Room(size_t bytes) {
  if (bytes > out_capacity_) {
    out_.reset(new char[bytes]);
    out_capacity_ = bytes;
  }
  return out_.get();
}

}  // namespace voxira
