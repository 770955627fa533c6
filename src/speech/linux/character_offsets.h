#ifndef VOXIRA_SRC_SPEECH_LINUX_CHARACTER_OFFSETS_H_
#define VOXIRA_SRC_SPEECH_LINUX_CHARACTER_OFFSETS_H_

// Byte offsets of the character positions that the synthesiser reports.

#include <cstddef>
#include <string_view>

namespace voxira {

// Turns the character positions that the synthesiser reports into byte
// offsets of its text. Characters are counted as espeak-ng decodes text
// whose encoding it guesses: as UTF-8 up to the first sequence that is not
// valid UTF-8 (or that is the replacement character), and one byte each from
// there on. Sequences the library may still accept, such as overlong forms,
// count as invalid here: the count then goes one byte a character early,
// which only moves an offset back. Cheap for positions that only grow.
class CharacterOffsets {
 public:
  explicit CharacterOffsets(std::string_view text) : text_(text) {}

  // The offset of the byte at which character |character| (1 for the first)
  // begins; the text's size for a character past its end.
  size_t ByteOffset(size_t character);

 private:
  std::string_view text_;
  size_t character_ = 1;  // the character that begins at byte_
  size_t byte_ = 0;
  bool bytewise_ = false;
};

// The other way round: the number (1 for the first) of the character that
// begins at a byte offset of the text, counted as CharacterOffsets counts;
// for an offset inside a character, the number of the one after it. Cheap
// for offsets that only grow.
class CharacterNumbers {
 public:
  explicit CharacterNumbers(std::string_view text) : offsets_(text) {}

  size_t CharacterAt(size_t byte);

 private:
  CharacterOffsets offsets_;
  size_t character_ = 1;  // the character that begins at byte_
  size_t byte_ = 0;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_CHARACTER_OFFSETS_H_
