// Character positions turned into byte offsets, counted as espeak-ng counts.

#include "speech/linux/character_offsets.h"

#include "common/utf8.h"

namespace voxira {

namespace {

// The length of the well-formed UTF-8 sequence at the start of |bytes|, or 0
// when there is none there or it encodes U+FFFD, the replacement character:
// the library counts characters this way up to the first sequence that is
// either, and byte by byte after it.
size_t Utf8SequenceLength(std::string_view bytes) {
  const size_t length = Utf8SequenceAt(bytes, 0);
  if (length == 3 && bytes.substr(0, 3) == "\xEF\xBF\xBD") return 0;
  return length;
}

}  // namespace

size_t CharacterOffsets::ByteOffset(size_t character) {
  if (character < character_) {
    character_ = 1;
    byte_ = 0;
    bytewise_ = false;
  }
  while (character_ < character && byte_ < text_.size()) {
    size_t length = bytewise_ ? 1 : Utf8SequenceLength(text_.substr(byte_));
    if (length == 0) {
      bytewise_ = true;
      length = 1;
    }
    byte_ += length;
    ++character_;
  }
  return byte_;
}

size_t CharacterNumbers::CharacterAt(size_t byte) {
  if (byte < byte_) {
    character_ = 1;
    byte_ = 0;
  }
  while (byte_ < byte) {
    const size_t next = offsets_.ByteOffset(character_ + 1);
    if (next == byte_) break;  // the end of the text
    ++character_;
    byte_ = next;
  }
  return character_;
}

}  // namespace voxira
