#ifndef VOXIRA_SRC_COMMON_UTF8_H_
#define VOXIRA_SRC_COMMON_UTF8_H_

// The UTF-8 rules the program relies on: a well-formed sequence, a text that
// is UTF-8 beyond ASCII, and a name's length counted in UTF-16 units.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace voxira {

// The number of bytes of the UTF-8 sequence that begins at |at| in |text|
// when it is a well-formed one (no overlong form, no surrogate, nothing past
// U+10FFFF), else 0. A byte below 0x80 is a sequence of one.
inline size_t Utf8SequenceAt(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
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
    return 0;
  }
  if (text.size() - at < length) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// True when |text| is well-formed UTF-8 and holds at least one character
// beyond ASCII. Such a text is practically never meant as 8-bit text, while
// pure ASCII reads the same either way: this is how a text is told apart
// from one in the ANSI code page.
inline bool IsMultiByteUtf8(std::string_view text) {
  bool multi_byte = false;
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8SequenceAt(text, at);
    if (length == 0) return false;
    multi_byte = multi_byte || length > 1;
    at += length;
  }
  return multi_byte;
}

// The longest front of the well-formed UTF-8 |text| that holds at most
// |units| UTF-16 code units (a character beyond U+FFFF takes two), cut only
// between characters: the length limit of a name counted as the system's
// wide calls count it.
inline std::string_view Utf8FrontOfUnits(std::string_view text, size_t units) {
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
