#ifndef VOXIRA_TESTS_ORACLE_UPPER_CASINGS_H_
#define VOXIRA_TESTS_ORACLE_UPPER_CASINGS_H_

// Upper-casings the reader may be handed, written plainly, byte by byte: the
// plain ASCII one of the Linux build, and two of the kind a Windows
// system's ANSI upper-casing gives for its code page. The vowel test reads
// its verdicts from whichever it is given.

#include <string>

#include "common/text.h"

namespace voxira {
namespace oracle {

using UpperCasing = void (*)(std::string*);

// Western European (cp1252): a to z, the accented small letters 0xE0 to 0xFE
// but the division sign 0xF7, and š, œ, ž and ÿ. Its capitals are never one
// of AEIOUY, so its vowels are those of ASCII.
inline unsigned char UpperWesternByte(unsigned char b) {
  if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
    return static_cast<unsigned char>(b - 0x20);
  if (b == 0x9A || b == 0x9C || b == 0x9E) return static_cast<unsigned char>(b - 0x10);
  return b == 0xFF ? 0x9F : b;
}

// Turkish (cp1254), as with Turkish casing rules: i becomes İ (0xDD) and
// dotless ı (0xFD) becomes I, so that i is no vowel and ı is one; the other
// letters as in cp1252.
inline unsigned char UpperTurkishByte(unsigned char b) {
  if (b == 'i') return 0xDD;
  return b == 0xFD ? 'I' : UpperWesternByte(b);
}

template <unsigned char (*kUpperByte)(unsigned char)>
void UpperCaseBytes(std::string* text) {
  for (char& c : *text) c = static_cast<char>(kUpperByte(static_cast<unsigned char>(c)));
}

struct NamedUpperCasing {
  const char* name;
  UpperCasing upper;
};

// Every upper-casing above, for tests that run under each.
inline constexpr NamedUpperCasing kUpperCasings[] = {
    {"ASCII", UpperCaseAscii},
    {"Western", UpperCaseBytes<UpperWesternByte>},
    {"Turkish", UpperCaseBytes<UpperTurkishByte>},
};

}  // namespace oracle
}  // namespace voxira

#endif  // VOXIRA_TESTS_ORACLE_UPPER_CASINGS_H_
