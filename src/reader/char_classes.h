#ifndef VOXIRA_SRC_READER_CHAR_CLASSES_H_
#define VOXIRA_SRC_READER_CHAR_CLASSES_H_

#include <cstdint>

namespace voxira {

// What a byte means to the sentence splitter, as bits.
enum CharClass : uint8_t {
  kTerminator = 1,  // : . ! ?
  kFollower = 2,    // space and CR: may follow a sentence end
  kOpener = 4,      // space ( [ { : where the word before a terminator begins
  kVowel = 8,       // upper-cases to one of AEIOUY
};

// A table of the classes of all 256 byte values.
class CharClasses {
 public:
  // Vowels decided by plain ASCII upper-casing.
  CharClasses();

  // Vowels decided by |upper|, the upper-cased form of every byte value.
  explicit CharClasses(const unsigned char (&upper)[256]);

  uint8_t operator[](unsigned char byte) const { return bits_[byte]; }
  bool Is(unsigned char byte, CharClass c) const { return (bits_[byte] & c) != 0; }

  // True when the vowels are exactly a, e, i, o, u, y in either case.
  bool HasAsciiVowelsOnly() const { return ascii_vowels_only_; }

 private:
  void NoteWhetherVowelsAreAscii();

  uint8_t bits_[256];
  bool ascii_vowels_only_ = false;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_CHAR_CLASSES_H_
