#ifndef VOXIRA_TESTS_WINE_COMMON_UTF16_FILE_H_
#define VOXIRA_TESTS_WINE_COMMON_UTF16_FILE_H_

#include <string>

namespace voxira_wine {

// |text| as the bytes of a UTF-16 file with its byte-order mark.
inline std::string Utf16File(const std::wstring& text, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const wchar_t unit : text) {
    const char high = static_cast<char>((unit >> 8) & 0xFF);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

}  // namespace voxira_wine

#endif  // VOXIRA_TESTS_WINE_COMMON_UTF16_FILE_H_
