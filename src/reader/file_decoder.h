#ifndef VOXIRA_SRC_READER_FILE_DECODER_H_
#define VOXIRA_SRC_READER_FILE_DECODER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "reader/simd_bytes.h"

namespace voxira {

// Turns the bytes of a file into the text that the line rules read. How is
// decided once, from the file's first bytes:
//   - FF FE or FE FF, the byte-order mark of UTF-16 (little- or big-endian):
//     the rest is UTF-16 and comes out as UTF-8, decoded as it arrives, in
//     memory that grows with the piece and not with the file. A lone
//     surrogate and an odd last byte each become U+FFFD; nothing else is
//     dropped;
//   - EF BB BF, the mark of UTF-8: it is dropped, the rest is the text;
//   - anything else: every byte as it stands, the first ones included.
// The file may arrive in pieces of any size, one byte included.
//
// UTF-16 that is ASCII is decoded sixteen units at a time on the fast path;
// the scalar path decodes every unit alone, for the tests to compare with.
class FileDecoder {
 public:
  explicit FileDecoder(simd::Path path = simd::Path::kFast) : path_(path) {}
  FileDecoder(const FileDecoder&) = delete;
  FileDecoder& operator=(const FileDecoder&) = delete;

  // The text that |bytes|, the next bytes of the file, add. It stays valid
  // until the next call. Empty while the bytes so far are too few to decide
  // (at most two are held back) or end inside a UTF-16 character.
  std::string_view Decode(std::string_view bytes);

  // The file has ended: the text that was still held back.
  std::string_view Finish();

  // A guess at the size of the text for a file of |file_bytes| bytes, once
  // the first bytes have decided how it is read: exact for a file in the
  // ANSI code page, and for UTF-16 the size of mostly ASCII text.
  uint64_t TextSizeFor(uint64_t file_bytes) const;

 private:
  enum class Encoding { kUndecided, kAsTheyStand, kUtf16Le, kUtf16Be };

  void Decide(std::string_view* bytes);
  std::string_view DecodeUtf16(std::string_view bytes);
  template <bool kBigEndian, simd::Path kPath>
  char* DecodeUnits(const unsigned char* at, const unsigned char* end, char* out);
  char* PutUnit(uint32_t unit, char* out);
  char* Room(size_t bytes);

  const simd::Path path_;
  Encoding encoding_ = Encoding::kUndecided;

  // The first bytes while they may still be the start of a mark.
  char held_[3] = {};
  size_t held_count_ = 0;

  // A UTF-16 character that a piece ended inside: the first byte of a unit,
  // and a high surrogate that waits for its low half (0: none).
  int odd_byte_ = -1;
  uint32_t high_surrogate_ = 0;

  // The decoded text of the last piece.
  std::unique_ptr<char[]> out_;
  size_t out_capacity_ = 0;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_FILE_DECODER_H_
