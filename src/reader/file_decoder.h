#ifndef VOXIRA_SRC_READER_FILE_DECODER_H_
#define VOXIRA_SRC_READER_FILE_DECODER_H_

// The decoding of a file's bytes into the text that the line rules read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/text.h"

namespace voxira {

// The characters that the bytes 0x80 to 0xFF stand for in the system's ANSI
// code page, in that order; U+FFFD for a byte that stands for none on its
// own (the lead byte of a double-byte page, say).
using AnsiCharacters = std::array<char32_t, 128>;

// Turns the bytes of a file into the text that the line rules read. How the
// file is read is decided once, from its start, and then holds for all of
// it. A byte-order mark decides, and is not part of the text:
//   - EF BB BF: UTF-8;
//   - FF FE 00 00 and 00 00 FE FF: UTF-32, little- and big-endian;
//   - FF FE and FE FF: UTF-16, little- and big-endian.
// Without a mark the first kLookBytes bytes (or the whole file, when it is
// shorter) are looked at:
//   - UTF-8 when they hold characters beyond ASCII, and more of them than
//     bytes that could begin one (C2 to F4) and do not: such a byte is a
//     letter of an 8-bit code page, while other bytes that are not UTF-8
//     (quotes and dashes pasted in, say) say nothing against it;
//   - else UTF-16 of the order in which they read as text: at least 16
//     units, no unit with a zero low byte, no control character other than
//     tab, line and page breaks, no lone surrogate, and at least half the
//     units with a zero high byte (Latin letters, spaces, digits);
//   - else the ANSI code page.
// A file in the ANSI code page comes out byte for byte as it stands. Any
// other file comes out as well-formed UTF-8, decoded as it arrives, in
// memory that grows with the piece and not with the file:
//   - in UTF-8, a byte that begins no well-formed sequence stands for its
//     character in the ANSI code page (text pasted in from elsewhere), and a
//     sequence that the end of the file cuts off becomes U+FFFD;
//   - in UTF-16 and UTF-32, a lone surrogate, a value beyond U+10FFFF and a
//     unit cut off by the end of the file each become U+FFFD.
// The file may arrive in pieces of any size, one byte included.
class FileDecoder {
 public:
  // How much of a file without a mark decides how it is read.
  static constexpr size_t kLookBytes = 64 * 1024;

  explicit FileDecoder(const AnsiCharacters& ansi) : ansi_(ansi) {}
  FileDecoder(const FileDecoder&) = delete;
  FileDecoder& operator=(const FileDecoder&) = delete;

  // The text that |bytes|, the next bytes of the file, add. It stays valid
  // until the next call. Empty while the bytes so far do not yet decide how
  // the file is read (at most kLookBytes are held back), or end inside a
  // character.
  std::string_view Decode(std::string_view bytes);

  // Decides now, on the bytes held back so far, and returns their text: for
  // a source whose next bytes may be long in coming, so that what has come
  // is not held back. Later bytes are read as this decides. Before the
  // first byte it does nothing.
  std::string_view DecideNow();

  // The file has ended: the text that was still held back.
  std::string_view Finish();

  bool decided() const { return encoding_ != Encoding::kUndecided; }

  // How the text that comes out is to be read, once decided: kAnsi for a
  // file in the ANSI code page, kUtf8 for any other.
  TextEncoding text_encoding() const {
    return encoding_ == Encoding::kAnsiCodePage ? TextEncoding::kAnsi : TextEncoding::kUtf8;
  }

  // A guess at the size of the text for a file of |file_bytes| bytes, once
  // decided: exact for a file in the ANSI code page, and for the others the
  // size of mostly ASCII text.
  uint64_t TextSizeFor(uint64_t file_bytes) const;

 private:
  enum class Encoding {
    kUndecided,
    kAnsiCodePage,
    kUtf8,
    kUtf16Le,
    kUtf16Be,
    kUtf32Le,
    kUtf32Be,
  };

  std::string_view Take(std::string_view bytes, bool decide_now, bool file_ended);
  bool Decide(bool decide_now);
  char* DecodeInto(std::string_view bytes, char* out);
  char* DecodeUtf8(std::string_view bytes, char* out);
  char* DecodeUtf16(std::string_view bytes, char* out);
  char* DecodeUtf32(std::string_view bytes, char* out);
  char* PutUtf16Unit(uint32_t unit, char* out);
  char* PutAnsiByte(unsigned char byte, char* out) const;
  char* FinishInto(char* out);
  char* Room(size_t bytes);

  const AnsiCharacters ansi_;
  Encoding encoding_ = Encoding::kUndecided;

  // The file's first bytes until they decide, and the length of the mark
  // among them.
  std::string look_;
  size_t mark_bytes_ = 0;

  // The bytes of a character that a piece ended inside: the front of a UTF-8
  // sequence, or of a UTF-16 or UTF-32 unit.
  unsigned char partial_[4] = {};
  size_t partial_count_ = 0;
  // A UTF-16 high surrogate that waits for its low half (0: none).
  uint32_t high_surrogate_ = 0;

  // The decoded text of the last piece.
  std::unique_ptr<char[]> out_;
  size_t out_capacity_ = 0;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_FILE_DECODER_H_
