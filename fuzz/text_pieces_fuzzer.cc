// The Linux engine's cutting of a long text into pieces for the synthesiser
// (NextPieceLength) and the copy that turns NUL into a space (CopyPiece), on
// any bytes and any piece size. Cutting the whole text piece by piece always
// moves on, and every piece holds what the engine promises: the whole rest
// when it fits, else it ends after the last sentence end and blank that fit,
// else after the last blank, else not inside a UTF-8 sequence.
//
// Input: one byte, the largest piece; then the text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/utf8.h"
#include "fuzz_input.h"
#include "speech/linux/text_pieces.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }
bool IsSentenceEnd(char c) { return c == '.' || c == '!' || c == '?'; }
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// True when the UTF-8 sequences of |text| are well-formed from its first byte
// through the one that holds byte |last|.
bool IsUtf8Through(std::string_view text, size_t last) {
  for (size_t at = 0; at <= last && at < text.size();) {
    const size_t length = voxira::Utf8SequenceAt(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// Checks the piece of |length| bytes cut from the front of |rest|, at most
// |max_bytes| long.
void CheckPiece(std::string_view rest, size_t max_bytes, size_t length) {
  using voxira::fuzz::Fail;
  if (length == 0 || length > rest.size()) Fail("the piece is empty or longer than the text");
  if (rest.size() <= max_bytes) {
    if (length != rest.size()) Fail("a text that fits was cut");
    return;
  }
  if (length > max_bytes) Fail("the piece is longer than the largest piece");
  // The blank that ends a sentence must lie within the piece's bytes.
  size_t last_sentence = 0;  // the length of a piece ending at the last one
  size_t last_blank = 0;
  for (size_t i = 0; i < max_bytes; ++i) {
    if (IsBlank(rest[i])) last_blank = i + 1;
    if (i > 0 && IsBlank(rest[i]) && IsSentenceEnd(rest[i - 1])) last_sentence = i + 1;
  }
  if (last_sentence != 0) {
    if (length != last_sentence) Fail("not cut after the last sentence end that fits");
  } else if (last_blank != 0) {
    if (length != last_blank) Fail("not cut after the last blank that fits");
  } else if (IsUtf8Through(rest, max_bytes) && IsContinuation(rest[length])) {
    Fail("cut inside a UTF-8 sequence");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace voxira;
  fuzz::FuzzInput in(data, size);
  const size_t max_bytes = in.Byte();
  const std::string text = in.Rest();

  std::string piece = "left over from before";
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t length = NextPieceLength(rest, max_bytes);
    // Below four bytes a piece may be longer than asked: it need only move on.
    if (max_bytes >= 4) {
      CheckPiece(rest, max_bytes, length);
    } else if (length == 0 || length > rest.size()) {
      fuzz::Fail("the piece is empty or longer than the text");
    }
    CopyPiece(rest.substr(0, length), &piece);
    if (piece.size() != length) fuzz::Fail("the copy has another length");
    for (size_t i = 0; i < length; ++i) {
      if (piece[i] != (rest[i] == '\0' ? ' ' : rest[i])) fuzz::Fail("the copy changed a byte");
    }
    rest.remove_prefix(length);
  }
  if (NextPieceLength(rest, max_bytes) != 0) fuzz::Fail("an empty text gave a piece");
  return 0;
}
