#ifndef VOXIRA_SRC_READER_CHAR_CLASSES_H_
#define VOXIRA_SRC_READER_CHAR_CLASSES_H_

#include <cstdint>

namespace voxira {

// The byte sets of the sentence splitter, each written here once. The class
// table below and the sixteen-bytes-at-a-time code in simd_bytes.h are both
// built from these strings.
inline constexpr char kTerminators[] = ":.!?";
// May follow a sentence end; so may the end of the text.
inline constexpr char kFollowers[] = " \r";
// The last one before a terminator marks where the word it closes begins.
inline constexpr char kOpeners[] = " ([{";
// A word that holds none of these once upper-cased is an abbreviation.
inline constexpr char kUpperVowels[] = "AEIOUY";
// A blank line: the cut moves back to just after the first one.
inline constexpr char kParagraphBreak[] = "\r\n\r\n";
// The bytes that end or change a line of the file: CR, LF and 0x1A.
inline constexpr char kLineBytes[] = "\r\n\x1a";

// What a byte means to the sentence splitter, as bits.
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

  uint8_t operator[](unsigned char byte) const { return bits_[byte]; }
  bool Is(unsigned char byte, CharClass c) const { return (bits_[byte] & c) != 0; }

  // True when the vowels are those of plain ASCII upper-casing, so that the
  // vowel test may be made sixteen bytes at a time.
  bool HasAsciiVowelsOnly() const { return ascii_vowels_only_; }

 private:
  void Fill(const unsigned char (&upper)[256]);

  uint8_t bits_[256];
  bool ascii_vowels_only_ = false;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_CHAR_CLASSES_H_
