// How a file's start decides its reading, and the decoding that follows, on
// any bytes, handed over in pieces of sizes the fuzzer chooses:
//   - the text is the literal decoding of the whole file, however it is cut
//     into pieces, and the decision the literal one;
//   - a file read in the ANSI code page comes out byte for byte;
//   - any other comes out as well-formed UTF-8, and after a UTF-16 mark no
//     unit is lost or doubled: the text, turned back into UTF-16, is the
//     file's units after the mark, each lone surrogate and an odd last byte
//     as U+FFFD;
//   - no piece gives more than four bytes of text a byte, and the end no
//     more than two characters.
//
// Input: two bytes seeding the piece sizes, one byte for the largest piece
// (0: all at once), one byte whose low three bits put a mark before the rest
// (none, FF FE, FE FF, EF BB BF, FF FE 00 00, 00 00 FE FF), then the file's
// bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/utf8.h"
#include "fuzz_input.h"
#include "kit/fake_system_services.h"
#include "oracle.h"
#include "reader/file_decoder.h"

namespace {

using voxira::fuzz::Fail;

// The UTF-16 units of the well-formed UTF-8 |text|.
std::vector<uint32_t> UnitsOf(const std::string& text) {
  std::vector<uint32_t> units;
  for (size_t at = 0; at < text.size();) {
    const size_t length = voxira::Utf8SequenceAt(text, at);
    if (length == 0) Fail("the text of UTF-16 is no well-formed UTF-8");
    uint32_t c = static_cast<unsigned char>(text[at]);
    if (length > 1) c &= 0x7F >> length;
    for (size_t i = 1; i < length; ++i)
      c = c << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    if (c >= 0x10000) {
      units.push_back(0xD800 + ((c - 0x10000) >> 10));
      units.push_back(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units.push_back(c);
    }
    at += length;
  }
  return units;
}

// The units of the UTF-16 |body| (after its mark) as they must come back.
std::vector<uint32_t> ExpectedUnits(const std::string& body, bool big_endian) {
  std::vector<uint32_t> units;
  for (size_t i = 0; i + 1 < body.size(); i += 2) {
    const uint32_t a = static_cast<unsigned char>(body[i]);
    const uint32_t b = static_cast<unsigned char>(body[i + 1]);
    units.push_back(big_endian ? a << 8 | b : b << 8 | a);
  }
  std::vector<uint32_t> expected;
  for (size_t i = 0; i < units.size(); ++i) {
    const bool high = units[i] >= 0xD800 && units[i] <= 0xDBFF;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      expected.push_back(units[i]);
      expected.push_back(units[++i]);
    } else if (units[i] >= 0xD800 && units[i] <= 0xDFFF) {
      expected.push_back(0xFFFD);
    } else {
      expected.push_back(units[i]);
    }
  }
  if (body.size() % 2 != 0) expected.push_back(0xFFFD);
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace voxira::fuzz;
  FuzzInput in(data, size);
  Sequence pieces(in.Byte() | static_cast<uint32_t>(in.Byte()) << 8);
  const uint32_t largest = in.Byte();
  const uint8_t mark = in.Byte() & 7;
  const std::string body = in.Rest();
  static const std::string kMarks[] = {"",
                                       "\xFF\xFE",
                                       "\xFE\xFF",
                                       "\xEF\xBB\xBF",
                                       std::string("\xFF\xFE\0\0", 4),
                                       std::string("\0\0\xFE\xFF", 4),
                                       "",
                                       ""};
  const std::string file = kMarks[mark] + body;

  voxira::FileDecoder decoder(voxira::fakes::Cp1252Characters());
  std::string text;
  for (size_t at = 0; at < file.size();) {
    size_t n = file.size() - at;
    if (largest != 0 && n > largest) n = 1 + pieces.Below(largest);
    const std::string_view piece = decoder.Decode(std::string_view(file).substr(at, n));
    // A piece may give the look's text too, once.
    const size_t before = at < voxira::FileDecoder::kLookBytes ? at : 0;
    if (piece.size() > 4 * (n + before + 4)) Fail("a piece gave more text than it can hold");
    text += piece;
    at += n;
  }
  const bool decided_before_the_end = decoder.decided();
  const std::string_view rest = decoder.Finish();
  if (decided_before_the_end && rest.size() > 6) {
    Fail("more than two characters were held back");
  }
  text += rest;

  if (text != LiteralDecodeFile(file)) Fail("the text differs from the literal decoding");
  if (decoder.text_encoding() != LiteralEncodingOfFile(file)) {
    Fail("the decision differs from the literal one");
  }
  if (decoder.text_encoding() == voxira::TextEncoding::kAnsi) {
    if (text != file) Fail("a byte of the code page was lost or changed");
  } else {
    UnitsOf(text);  // fails unless well-formed
    // FF FE followed by two zero bytes is the mark of UTF-32.
    const bool utf16 = mark == 2 || (mark == 1 && body.compare(0, 2, std::string(2, '\0')) != 0);
    if (utf16 && UnitsOf(text) != ExpectedUnits(body, mark == 2)) {
      Fail("a unit was lost or doubled");
    }
  }
  return 0;
}
