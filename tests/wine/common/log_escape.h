#ifndef VOXIRA_TESTS_WINE_COMMON_LOG_ESCAPE_H_
#define VOXIRA_TESTS_WINE_COMMON_LOG_ESCAPE_H_

// How the test voice and the tone engine write UTF-16 text into their logs,
// shared with the end-to-end tests that build the lines they expect:
// printable ASCII as it is, a backslash doubled, every other unit as \uHHHH.

#include <cstddef>
#include <cstdio>
#include <string>

namespace voxira {

inline std::string EscapedForLog(const wchar_t* text, size_t length) {
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    const unsigned unit = static_cast<unsigned>(text[i]) & 0xFFFF;
    if (unit == '\\') {
      out += "\\\\";
    } else if (unit >= 0x20 && unit < 0x7F) {
      out += static_cast<char>(unit);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", unit);
      out += code;
    }
  }
  return out;
}

}  // namespace voxira

#endif  // VOXIRA_TESTS_WINE_COMMON_LOG_ESCAPE_H_
