#include "speech/linux/synthesizer.h"

#include <algorithm>

#include "common/utf8.h"

namespace voxira {

namespace {

// A byte a piece may be cut after. NUL counts: the cut is chosen before NUL
// becomes a space in the copy.
bool IsCutBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

}  // namespace

size_t NextPieceLength(std::string_view text, size_t max_bytes) {
  max_bytes = std::max<size_t>(max_bytes, 4);
  if (text.size() <= max_bytes) return text.size();
  // A cut after byte i keeps text[0, i]; the blank after a sentence end
  // stays with the piece.
  for (size_t i = max_bytes - 1; i > 0; --i) {
    const char c = text[i - 1];
    if ((c == '.' || c == '!' || c == '?') && IsCutBlank(text[i])) return i + 1;
  }
  for (size_t i = max_bytes; i > 0; --i) {
    if (IsCutBlank(text[i - 1])) return i;
  }
  // No blank at all: cut before the lead byte of a UTF-8 sequence.
  size_t cut = max_bytes;
  for (int back = 0; back < 3 && cut > 1; ++back) {
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) != 0x80) break;
    --cut;
  }
  return cut;
}

bool IsParagraphBreak(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
  });
}

void CopyPiece(std::string_view bytes, std::string* piece) {
  piece->assign(bytes.data(), bytes.size());
  std::replace(piece->begin(), piece->end(), '\0', ' ');
}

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

size_t WordStartAt(std::string_view text, size_t offset) {
  if (offset >= text.size()) return text.size();
  if (IsCutBlank(text[offset])) {
    while (offset < text.size() && IsCutBlank(text[offset])) ++offset;
    return offset;
  }
  while (offset > 0 && !IsCutBlank(text[offset - 1])) --offset;
  return offset;
}

void ResumePoint::AddWord(size_t offset, bool begins_clause, int64_t written) {
  unheard_.push_back(Word{offset, begins_clause, written});
  Heard(heard_);
}

void ResumePoint::Heard(int64_t heard) {
  heard_ = std::max(heard_, heard);
  while (!unheard_.empty() && unheard_.front().written <= heard_) {
    word_ = unheard_.front();
    have_word_ = true;
    if (word_.begins_clause) {
      clause_ = word_;
      have_clause_ = true;
    }
    unheard_.pop_front();
  }
}

size_t ResumePoint::Offset() const {
  if (have_clause_ && heard_ - clause_.written <= longest_repeat_) return clause_.offset;
  if (have_word_) return word_.offset;
  return start_;
}

}  // namespace voxira
