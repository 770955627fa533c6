#ifndef VOXIRA_SRC_COMMON_UTF8_H_
#define VOXIRA_SRC_COMMON_UTF8_H_

// The UTF-8 rules the program relies on: a well-formed sequence, a text that
// is UTF-8 beyond ASCII, and a name's length counted in UTF-16 units.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace voxira {

// What begins at |at| in |text| as UTF-8: the whole of a well-formed
// sequence (no overlong form, no surrogate, nothing past U+10FFFF), the
// front of one that |text| ends inside, or no sequence at all.
struct Utf8Sequence {
  size_t length = 0;  // the bytes it has (or needs, when cut); 0 for none
  bool cut = false;   // |text| ends before its last byte
};

inline Utf8Sequence Utf8SequenceFrom(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {1, false};
  size_t length;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // shorter forms are overlong
    if (lead == 0xED) high = 0x9F;  // U+D800 to U+DFFF are surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return {};
  }
  const size_t have = text.size() - at < length ? text.size() - at : length;
  if (have >= 2 && (byte(at + 1) < low || byte(at + 1) > high)) return {};
  for (size_t i = 2; i < have; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {};
  }
  return {length, have < length};
}

// The number of bytes of the UTF-8 sequence that begins at |at| in |text|
// when it is a whole, well-formed one, else 0. A byte below 0x80 is a
// sequence of one.
inline size_t Utf8SequenceAt(std::string_view text, size_t at) {
  const Utf8Sequence sequence = Utf8SequenceFrom(text, at);
  return sequence.cut ? 0 : sequence.length;
}

// The longest prefix of the well-formed UTF-8 |text| that holds at most
// |units| UTF-16 code units (a character beyond U+FFFF takes two), cut only
// between characters: the length limit of a name counted as the system's
// wide calls count it.
inline std::string_view Utf8PrefixWithinUtf16Units(std::string_view text, size_t units) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t length = Utf8SequenceAt(text, at);
    const size_t needed = length == 4 ? 2 : 1;  // a broken byte counts as one
    if (needed > units) break;
    units -= needed;
    at += length == 0 ? 1 : length;
  }
  return text.substr(0, at);
}

}  // namespace voxira

#endif  // VOXIRA_SRC_COMMON_UTF8_H_
