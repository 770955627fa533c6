#ifndef VOXIRA_TESTS_ORACLE_LITERAL_DECODER_H_
#define VOXIRA_TESTS_ORACLE_LITERAL_DECODER_H_

// The text the reader makes of a whole file's bytes, written plainly: a
// UTF-8 mark dropped, UTF-16 after its mark decoded to UTF-8 one code unit
// after another (a lone surrogate and an odd last byte become U+FFFD), and
// any other file as it stands.

#include <cstdint>
#include <string>
#include <vector>

namespace voxira {
namespace oracle {

inline void AppendUtf8(uint32_t c, std::string* text) {
  if (c < 0x80) {
    *text += static_cast<char>(c);
  } else if (c < 0x800) {
    *text += static_cast<char>(0xC0 + c / 64);
    *text += static_cast<char>(0x80 + c % 64);
  } else if (c < 0x10000) {
    *text += static_cast<char>(0xE0 + c / 4096);
    *text += static_cast<char>(0x80 + c / 64 % 64);
    *text += static_cast<char>(0x80 + c % 64);
  } else {
    *text += static_cast<char>(0xF0 + c / 262144);
    *text += static_cast<char>(0x80 + c / 4096 % 64);
    *text += static_cast<char>(0x80 + c / 64 % 64);
    *text += static_cast<char>(0x80 + c % 64);
  }
}

// |text| as the bytes of a UTF-16 file with its mark.
inline std::string Utf16File(const std::u16string& text, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

inline std::string DecodeFile(const std::string& file) {
  if (file.compare(0, 3, "\xEF\xBB\xBF") == 0) return file.substr(3);
  const bool little = file.compare(0, 2, "\xFF\xFE") == 0;
  const bool big = file.compare(0, 2, "\xFE\xFF") == 0;
  if (!little && !big) return file;
  std::vector<uint32_t> units;
  for (size_t i = 2; i + 1 < file.size(); i += 2) {
    const uint32_t first = static_cast<unsigned char>(file[i]);
    const uint32_t second = static_cast<unsigned char>(file[i + 1]);
    units.push_back(little ? first + 256 * second : 256 * first + second);
  }
  std::string text;
  for (size_t i = 0; i < units.size(); ++i) {
    const uint32_t u = units[i];
    const bool high = u >= 0xD800 && u <= 0xDBFF;
    const bool low = u >= 0xDC00 && u <= 0xDFFF;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      AppendUtf8(0x10000 + (u - 0xD800) * 1024 + (units[i + 1] - 0xDC00), &text);
      ++i;
    } else if (high || low) {
      AppendUtf8(0xFFFD, &text);
    } else {
      AppendUtf8(u, &text);
    }
  }
  if (file.size() % 2 != 0) AppendUtf8(0xFFFD, &text);  // half a unit at the end
  return text;
}

}  // namespace oracle
}  // namespace voxira

#endif  // VOXIRA_TESTS_ORACLE_LITERAL_DECODER_H_
