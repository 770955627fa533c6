#include "speech/linux/synthesizer.h"

#include <algorithm>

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
// when there is none there or it encodes U+FFFD, the replacement character.
size_t Utf8SequenceLength(std::string_view bytes) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80;  // the bounds of the byte after the lead
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (bytes.size() < length || at(1) < low || at(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if ((at(i) & 0xC0) != 0x80) return 0;
  }
  if (length == 3 && lead == 0xEF && at(1) == 0xBF && at(2) == 0xBD) return 0;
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
