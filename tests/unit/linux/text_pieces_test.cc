// The pieces a text is fed to the synthesiser in, and the paragraph break.

#include "speech/linux/text_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace voxira {
namespace {

TEST(TextPiecesTest, APieceEndsWhereAPauseIsNatural) {
  struct Case {
    std::string text;
    size_t max_bytes;
    size_t want;
  } cases[] = {
      {"Short text.", 100, 11},
      {"One two. Three four five", 20, 9},  // after the sentence end and its blank
      {"One two three four five", 16, 14},  // after the last blank
      {"abcdefghijklmnop", 8, 8},           // no blank: a hard cut
      {"abcdef\xc3\xa9xyz", 7, 6},          // never inside a UTF-8 sequence
      {"abcde\xe2\x82\xac", 7, 5},          // nor inside a longer one
      {"A. B. C. D. E. F.", 10, 9},         // the last sentence end that fits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NextPieceLength(c.text, c.max_bytes), c.want);
  }
}

TEST(TextPiecesTest, NulBytesBecomeSpaces) {
  std::string piece = "old contents";
  CopyPiece(std::string_view("a\0b\0", 4), &piece);
  EXPECT_EQ(piece, "a b ");
}

// The reader hands over the blank line between two paragraphs as a text of
// its own.
TEST(TextPiecesTest, OnlyBlanksAndLineEndsMakeAParagraphBreak) {
  struct Case {
    std::string_view text;
    bool want;
  } cases[] = {
      {"\r\n\r\n", true},
      {"\r\n", true},
      {" \t\r\n \r\n", true},
      {"\n\n", true},
      {"", false},
      {"\r\nA.", false},
      {"\r\n.\r\n", false},
      {std::string_view("\r\n\0", 3), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(IsParagraphBreak(c.text), c.want);
  }
}

}  // namespace
}  // namespace voxira
