#ifndef VOXIRA_SRC_COMMON_TEXT_H_
#define VOXIRA_SRC_COMMON_TEXT_H_

// Small helpers over byte texts for every layer: ASCII upper-casing and the
// blank test.

#include <algorithm>
#include <string>
#include <string_view>

namespace voxira {

// How the bytes of a text are to be read. Every text knows its encoding from
// where it came from, so that none has to be guessed from its bytes.
enum class TextEncoding {
  // The system's own 8-bit text: the ANSI code page on Windows; on POSIX the
  // bytes as they stand, as the speech library has always read them.
  kAnsi,
  kUtf8,
};

// |c| with a to z upper-cased and every other byte as it is: all that the
// keyword and vowel tests rely on, where no system upper-casing is used.
constexpr char UpperCaseAsciiByte(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Upper-cases a to z of |text| in place, as UpperCaseAsciiByte does.
inline void UpperCaseAscii(std::string* text) {
  for (char& c : *text) c = UpperCaseAsciiByte(c);
}

// True for a space, a tab, a CR or an LF: the bytes that only space words
// and lines apart.
constexpr bool IsBlankByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// True when |text| holds nothing but blank bytes (or nothing): a rest of a
// file that is not worth speaking.
inline bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsBlankByte);
}

}  // namespace voxira

#endif  // VOXIRA_SRC_COMMON_TEXT_H_
