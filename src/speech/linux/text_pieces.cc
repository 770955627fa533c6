// The cutting of a text into pieces for the synthesiser.

#include "speech/linux/text_pieces.h"

#include <algorithm>

#include "common/text.h"

namespace voxira {

namespace {

// A byte a piece may be cut after. NUL counts: the cut is chosen before NUL
// becomes a space in the copy.
bool IsCutBlank(char c) { return IsBlankByte(c) || c == '\0'; }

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

bool IsParagraphBreak(std::string_view text) { return !text.empty() && IsBlank(text); }

void CopyPiece(std::string_view bytes, std::string* piece) {
  piece->assign(bytes.data(), bytes.size());
  std::replace(piece->begin(), piece->end(), '\0', ' ');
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

}  // namespace voxira
