#include "reader/file_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/utf8.h"
#include "oracle/literal_decoder.h"

namespace voxira {
namespace {

// Decodes |file| handed over |piece| bytes at a time (0: all at once).
std::string Decode(const std::string& file, size_t piece = 0) {
  FileDecoder decoder;
  std::string text;
  for (size_t at = 0; at < file.size(); at += piece == 0 ? file.size() : piece) {
    text += decoder.Decode(std::string_view(file).substr(at, piece == 0 ? file.size() : piece));
  }
  text += decoder.Finish();
  return text;
}

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(FileDecoderTest, DecidesFromTheFirstBytes) {
  struct Case {
    std::string file;
    std::string text;
  } cases[] = {
      {oracle::Utf16File(u"Caf\u00e9 \u2014 \u201cok\u201d costs \u20ac5 today.", false),
       "Café — “ok” costs €5 today."},
      {oracle::Utf16File(u"Caf\u00e9 \u2014 \u201cok\u201d costs \u20ac5 today.", true),
       "Café — “ok” costs €5 today."},
      {oracle::Utf16File(std::u16string(u"\r\nA\0B\x1a", 6), false),
       std::string("\r\nA\0B\x1a", 6)},                                  // NUL, CR, 0x1A kept
      {oracle::Utf16File(u"\U0001F600 \u4f60\u597d", false), "😀 你好"},  // a surrogate pair
      {oracle::Utf16File(u"\uFEFFx", false), "\xEF\xBB\xBFx"},  // only the first mark is dropped
      {"\xEF\xBB\xBF"
       "Café.",
       "Café."},
      {"\xEF\xBB\xBF", ""},
      {"\xFF\xFE", ""},
      {"Caf\xE9 \x97 \x93ok\x94", "Caf\xE9 \x97 \x93ok\x94"},    // cp1252, as it stands
      {"\xCF\xF0\xE8\xE2\xE5\xF2", "\xCF\xF0\xE8\xE2\xE5\xF2"},  // cp1251
      // Bytes that begin like a mark but are none stay the text's own.
      {"\xFF", "\xFF"},
      {"\xFF\xFF\xFE", "\xFF\xFF\xFE"},
      {"\xFE", "\xFE"},
      {"\xEF\xBB", "\xEF\xBB"},
      {"\xEF\xBB\xBE", "\xEF\xBB\xBE"},
      {"\xEFx", "\xEFx"},
      {"x\xFF\xFE", "x\xFF\xFE"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.file));
    for (size_t piece = 0; piece <= 4; ++piece) EXPECT_EQ(Decode(c.file, piece), c.text);
  }
}

TEST(FileDecoderTest, MalformedUtf16BecomesReplacementCharacters) {
  struct Case {
    std::string file;
    std::string text;
  } cases[] = {
      {oracle::Utf16File(u"A\xD800"
                         u"B",
                         false),
       "A" + kReplacement + "B"},  // lone high surrogate
      {oracle::Utf16File(u"A\xDC00"
                         u"B",
                         true),
       "A" + kReplacement + "B"},                                  // lone low surrogate
      {oracle::Utf16File(u"A\xDBFF", false), "A" + kReplacement},  // high at the end
      {oracle::Utf16File(u"\xD800\xD800\xDC00", false), kReplacement + "\xF0\x90\x80\x80"},
      {oracle::Utf16File(u"\xDC00\xD800", false), kReplacement + kReplacement},
      {oracle::Utf16File(u"Ab", false) + "c", "Ab" + kReplacement},  // an odd last byte
      {oracle::Utf16File(u"A\xD800", true) + "c", "A" + kReplacement + kReplacement},
      {"\xFF\xFE"
       "A",
       kReplacement},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.file));
    for (size_t piece = 0; piece <= 4; ++piece) EXPECT_EQ(Decode(c.file, piece), c.text);
  }
}

// The fast runs of ASCII and the unit-by-unit decoding meet at every offset:
// random mixes of ASCII and other characters, read in pieces of random sizes,
// give the literal decoding.
TEST(FileDecoderTest, AgreesWithTheLiteralDecodingOnRandomFiles) {
  std::mt19937 random(15);
  const std::u16string pieces[] = {u"a",        u"Hello world. ",        u"\r\n",   u"\u00e9",
                                   u"\u20ac",   u"\U0001F600",           u"\xD800", u"\xDC00",
                                   u"\x7f\x80", std::u16string(1, u'\0')};
  std::uniform_int_distribution<size_t> pick(0, sizeof pieces / sizeof pieces[0] - 1);
  std::uniform_int_distribution<size_t> length(0, 200);
  std::uniform_int_distribution<size_t> piece(0, 70);
  for (int i = 0; i < 2000; ++i) {
    std::u16string text;
    for (size_t n = length(random); text.size() < n;) text += pieces[pick(random)];
    std::string file = oracle::Utf16File(text, i % 2 == 1);
    if (i % 5 == 0) file += 'z';
    const size_t size = piece(random);
    ASSERT_EQ(Decode(file, size), oracle::DecodeFile(file))
        << testing::PrintToString(file) << " in pieces of " << size;
  }
}

TEST(Utf8Test, TellsMultiByteUtf8FromOtherText) {
  struct Case {
    std::string text;
    bool utf8;
  } cases[] = {
      {"Café — “ok” costs €5 today.", true},
      {"Привет мир", true},
      {"Ж", true},
      {"你好", true},
      {"😀", true},
      {std::string("\0\xC3\xA9", 3), true},  // NUL is a character like any other
      {"", false},
      {"Hello world.", false},              // ASCII stays on the ANSI path
      {"Caf\xE9", false},                   // cp1252
      {"\xCF\xF0\xE8\xE2\xE5\xF2", false},  // cp1251
      {"\xC3\xA9\xE9", false},              // UTF-8 and cp1252 mixed
      {"\xC0\xAF", false},                  // overlong
      {"\xE0\x80\xAF", false},              // overlong
      {"\xED\xA0\x80", false},              // a surrogate
      {"\xF4\x90\x80\x80", false},          // beyond U+10FFFF
      {"\xE2\x82", false},                  // cut short
      {"\x80", false},                      // a lone continuation byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(IsMultiByteUtf8(c.text), c.utf8);
  }
}

TEST(Utf8Test, FrontOfUnitsCountsUtf16UnitsAndKeepsCharactersWhole) {
  struct Case {
    std::string text;
    size_t units;
    std::string front;
  } cases[] = {
      {"abc", 2, "ab"},
      {"Привет.txt", 6, "Привет"},
      {"Привет.txt", 255, "Привет.txt"},
      {"😀😀", 3, "😀"},  // two units each; the second does not fit
      {"😀😀", 4, "😀😀"},
      {"a😀", 2, "a"},
      {"", 5, ""},
      {"abc", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(Utf8FrontOfUnits(c.text, c.units), c.front);
  }
}

}  // namespace
}  // namespace voxira
