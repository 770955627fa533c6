#include "reader/char_classes.h"

#include <cstring>

namespace voxira {

namespace {

void Mark(uint8_t (&bits)[256], const char* bytes, CharClass c) {
  for (; *bytes != '\0'; ++bytes) bits[static_cast<unsigned char>(*bytes)] |= c;
}

void FillFixedClasses(uint8_t (&bits)[256]) {
  std::memset(bits, 0, sizeof(bits));
  Mark(bits, ":.!?", kTerminator);
  Mark(bits, " \r", kFollower);
  Mark(bits, " ([{", kOpener);
}

bool IsUpperVowel(unsigned char c) { return c != 0 && std::strchr("AEIOUY", c) != nullptr; }

}  // namespace

CharClasses::CharClasses() {
  FillFixedClasses(bits_);
  for (int b = 0; b < 256; ++b) {
    const int upper = (b >= 'a' && b <= 'z') ? b - 'a' + 'A' : b;
    if (IsUpperVowel(static_cast<unsigned char>(upper))) bits_[b] |= kVowel;
  }
  NoteWhetherVowelsAreAscii();
}

CharClasses::CharClasses(const unsigned char (&upper)[256]) {
  FillFixedClasses(bits_);
  for (int b = 0; b < 256; ++b) {
    if (IsUpperVowel(upper[b])) bits_[b] |= kVowel;
  }
  NoteWhetherVowelsAreAscii();
}

void CharClasses::NoteWhetherVowelsAreAscii() {
  ascii_vowels_only_ = true;
  for (int b = 0; b < 256; ++b) {
    const bool ascii_vowel = b != 0 && std::strchr("aeiouyAEIOUY", b) != nullptr;
    if (ascii_vowel != ((bits_[b] & kVowel) != 0)) ascii_vowels_only_ = false;
  }
}

}  // namespace voxira
