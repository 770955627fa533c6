#ifndef VOXIRA_SRC_READER_CHAR_CLASSES_H_
#define VOXIRA_SRC_READER_CHAR_CLASSES_H_

// The byte sets of the sentence rules, and a table that tells for each byte
// value which of them it belongs to.

#include <cstdint>

namespace voxira {

// The byte sets, each written here once; the class table is built from them.
inline constexpr char kTerminators[] = ":.!?";
// May follow a sentence end; so may the end of the text.
inline constexpr char kFollowers[] = " \r";
// The last one before a terminator marks where the word it closes begins.
inline constexpr char kOpeners[] = " ([{";
// A word that holds none of these once upper-cased is an abbreviation.
inline constexpr char kUpperVowels[] = "AEIOUY";
// A blank line: the cut moves back to just after the first one.
inline constexpr char kParagraphBreak[] = "\r\n\r\n";

// What a byte means to the sentence rules, as bits.
enum CharClass : uint8_t {
  kTerminator = 1,
  kFollower = 2,
  kOpener = 4,
  kVowel = 8,  // upper-cases to one of kUpperVowels
};

// A table of the classes of all 256 byte values.
class CharClasses {
 public:
  // Vowels decided by plain ASCII upper-casing.
  CharClasses();

  // Vowels decided by |upper|, the upper-cased form of every byte value.
  explicit CharClasses(const unsigned char (&upper)[256]);

  bool Is(char byte, CharClass c) const {
    return (bits_[static_cast<unsigned char>(byte)] & c) != 0;
  }

 private:
  void Fill(const unsigned char (&upper)[256]);

  uint8_t bits_[256];
};

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_CHAR_CLASSES_H_
