// The class table of the sentence rules' byte sets.

#include "reader/char_classes.h"

#include <cstring>

#include "common/text.h"

namespace voxira {

namespace {

// strchr also finds the NUL that ends a set, so without the first test byte 0 would belong to
// every set.
bool IsIn(const char* set, int byte) { return byte != 0 && std::strchr(set, byte) != nullptr; }

}  // namespace

CharClasses::CharClasses() {
  unsigned char upper[256];
  for (int b = 0; b < 256; ++b) {
    upper[b] = static_cast<unsigned char>(UpperCaseAsciiByte(static_cast<char>(b)));
  }
  Fill(upper);
}

CharClasses::CharClasses(const unsigned char (&upper)[256]) { Fill(upper); }

void CharClasses::Fill(const unsigned char (&upper)[256]) {
  for (int b = 0; b < 256; ++b) {
    uint8_t bits = 0;
    if (IsIn(kTerminators, b)) bits |= kTerminator;
    if (IsIn(kFollowers, b)) bits |= kFollower;
    if (IsIn(kOpeners, b)) bits |= kOpener;
    // Only vowels go through |upper|: 'e' counts because upper['e'] is 'E'. Classes can overlap,
    // as a space is both follower and opener (2 | 4 = 6).
    if (IsIn(kUpperVowels, upper[b])) bits |= kVowel;
    bits_[b] = bits;
  }
}

}  // namespace voxira
