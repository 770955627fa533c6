/*
 * Feeds FileDecoder files of each encoding form, cut into pieces of many sizes, and checks the
 * text it gives and the encoding it reports for that text. Decode runs one decoder from first byte
 * to Finish, and most tests go through it; the test of early decisions drives the decoder by hand.
 * Expected texts are written out in tables, and the literal decoder of the oracle must match the
 * main table too, which is what lets it serve as the reference for random files. The last two
 * tests check the UTF-8 helpers directly, without a decoder.
 */
#include "reader/file_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/utf8.h"
#include "kit/fake_system_services.h"
#include "oracle/literal_decoder.h"
#include "oracle/random_text.h"

namespace voxira {
namespace {

// What one run over a file gave: all the text from Decode and Finish joined, and the encoding
// reported after Finish.
struct Decoded {
  std::string text;
  TextEncoding encoding = TextEncoding::kAnsi;
};

// Decodes |file| handed over |piece| bytes at a time (0: all at once).
Decoded Decode(const std::string& file, size_t piece = 0) {
  FileDecoder decoder(fakes::Cp1252Characters());
  Decoded decoded;
  // With an empty file and piece 0 the step is 0, but the loop below never runs then, so it cannot
  // spin. Five bytes in pieces of 2 go in from offsets 0, 2 and 4, and substr shortens the last
  // piece to one byte.
  const size_t step = piece == 0 ? file.size() : piece;
  for (size_t at = 0; at < file.size(); at += step) {
    decoded.text += decoder.Decode(std::string_view(file).substr(at, step));
  }
  // Text may still be due here: a character cut off by the end of the file can become U+FFFD only
  // now, since until then more bytes might have completed it.
  decoded.text += decoder.Finish();
  // Holds for an empty file as well: Finish must leave the decoder decided, and the encoding is
  // asked for only after that.
  EXPECT_TRUE(decoder.decided());
  decoded.encoding = decoder.text_encoding();
  return decoded;
}

// U+FFFD in UTF-8, three bytes.
const std::string kReplacement = "\xEF\xBF\xBD";
constexpr TextEncoding kAnsi = TextEncoding::kAnsi;
constexpr TextEncoding kUtf8 = TextEncoding::kUtf8;

// Takes the size because a string made from a bare literal ends at its first NUL: FF FE 00 00
// would shrink to FF FE, which is the mark of UTF-16LE and not of UTF-32LE.
std::string Bytes(const char* bytes, size_t size) { return std::string(bytes, size); }

// How a file is read is decided once, from its start, and holds for all of
// it, whatever the pieces it arrives in.
TEST(FileDecoderTest, DecidesOnceFromTheStartOfTheFile) {
  // 27 units, of which only the dash, the two quotes and the euro sign lie beyond U+00FF. So 23
  // have a zero high byte, enough for the same text to pass as UTF-16 without a mark further down.
  const std::u16string latin = u"Caf\u00e9 \u2014 \u201cok\u201d costs \u20ac5 today.";
  const std::string latin_utf8 = "Café — “ok” costs €5 today.";
  // Without a mark, whole characters beyond ASCII must outnumber the bytes C2 to F4 that begin
  // none. In C3 A9 20 E2 82 20 78 that is one against one, a tie, so the file is ANSI; one more C3
  // A9 in front makes it UTF-8. The bytes 93, 94 and FF lie outside C2 to F4 and never count
  // against UTF-8.
  struct Case {
    const char* name;
    std::string file;
    std::string text;
    // How the resulting text is to be read, not the form of the file: UTF-16 and UTF-32 files
    // expect kUtf8 because their text is converted. Each kAnsi row expects the file's own bytes
    // back.
    TextEncoding encoding;
  } cases[] = {
      // Marks.
      {"UTF-8 mark", "\xEF\xBB\xBF" + latin_utf8, latin_utf8, kUtf8},
      {"UTF-8 mark and nothing else", "\xEF\xBB\xBF", "", kUtf8},
      {"UTF-8 mark believed over a bad byte",
       "\xEF\xBB\xBF"
       "Caf\xC3\xA9 \xFF two.",
       "Café ÿ two.", kUtf8},
      {"UTF-8 mark over ASCII", "\xEF\xBB\xBFplain", "plain", kUtf8},
      {"UTF-16LE mark", oracle::Utf16File(latin, false), latin_utf8, kUtf8},
      {"UTF-16BE mark", oracle::Utf16File(latin, true), latin_utf8, kUtf8},
      {"UTF-16LE mark alone", "\xFF\xFE", "", kUtf8},
      {"only the first mark is dropped", oracle::Utf16File(u"\uFEFFx", false), "\xEF\xBB\xBFx",
       kUtf8},
      {"UTF-32LE mark", oracle::Utf32File(U"Caf\u00e9 \U0001F600.", false), "Café 😀.", kUtf8},
      {"UTF-32BE mark", oracle::Utf32File(U"Caf\u00e9 \U0001F600.", true), "Café 😀.", kUtf8},
      {"UTF-32LE mark alone", Bytes("\xFF\xFE\0\0", 4), "", kUtf8},
      {"UTF-16LE that begins with a NUL unit is UTF-32",
       Bytes("\xFF\xFE\0\0"
             "A\0\0\0",
             8),
       "A", kUtf8},
      {"UTF-16LE mark and half a NUL", Bytes("\xFF\xFE\0", 3), kReplacement, kUtf8},
      // UTF-8 without a mark.
      {"UTF-8", latin_utf8, latin_utf8, kUtf8},
      {"UTF-8 with one bad byte", "Caf\xC3\xA9 one. \xFF Caf\xC3\xA9 three.",
       "Café one. ÿ Café three.", kUtf8},
      {"cp1252 quotes pasted into UTF-8", "The \x93quoted\x94 caf\xC3\xA9 two.",
       "The “quoted” café two.", kUtf8},
      {"a sequence cut off at the end", "Na\xC3\xAFve caf\xC3", "Naïve caf" + kReplacement, kUtf8},
      {"four bytes cut off after three", "\xC3\xA9\xF0\x9F\x98", "é" + kReplacement, kUtf8},
      {"a cut sequence inside the text", "\xC3\xA9\xC3\xA9 \xE2\x82 x", "éé â‚ x", kUtf8},
      {"as many broken characters as whole ones", "\xC3\xA9 \xE2\x82 x", "\xC3\xA9 \xE2\x82 x",
       kAnsi},
      {"Russian with a bad byte",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xFF \xD0\xBC\xD0\xB8\xD1\x80",
       "Привет ÿ мир", kUtf8},
      {"a NUL in UTF-8", Bytes("\xC3\xA9\0x", 4), Bytes("\xC3\xA9\0x", 4), kUtf8},
      // UTF-16 without a mark.
      {"UTF-16LE without a mark", oracle::Utf16File(latin, false, false), latin_utf8, kUtf8},
      {"UTF-16BE without a mark", oracle::Utf16File(latin, true, false), latin_utf8, kUtf8},
      {"UTF-16LE without a mark, half of it Latin",
       oracle::Utf16File(u"\u041f\u0440\u0438\u0432\u0435\u0442 (hello), \u043c\u0438\u0440!",
                         false, false),
       "Привет (hello), мир!", kUtf8},
      {"UTF-16LE without a mark, mostly Cyrillic, is no UTF-16",
       oracle::Utf16File(u"\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440! 1 2.", false,
                         false),
       oracle::Utf16File(u"\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440! 1 2.", false,
                         false),
       kAnsi},
      {"UTF-16 of fewer than 16 units is no UTF-16", oracle::Utf16File(u"Short one.", false, false),
       Bytes("S\0h\0o\0r\0t\0 \0o\0n\0e\0.\0", 20), kAnsi},
      {"UTF-16 with a control unit is no UTF-16",
       oracle::Utf16File(u"Sixteen units or more\x01", false, false),
       oracle::Utf16File(u"Sixteen units or more\x01", false, false), kAnsi},
      // The ANSI code page, byte for byte as before.
      {"cp1252", "Caf\xE9 \x97 \x93ok\x94", "Caf\xE9 \x97 \x93ok\x94", kAnsi},
      {"cp1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "\xCF\xF0\xE8\xE2\xE5\xF2", kAnsi},
      {"ASCII", "Hello world.", "Hello world.", kAnsi},
      {"cp1252 that looks like UTF-8 and is not, further on",
       "Welcome to JOS\xC9\x92S. Caf\xE9 is open.", "Welcome to JOS\xC9\x92S. Caf\xE9 is open.",
       kAnsi},
      {"cp1252 whose only other byte is cut", "Caf\xC3", "Caf\xC3", kAnsi},
      {"cp1251 with a pair that is UTF-8", "\xCD\xB3, \xEF\xF0\xE8\xE2\xB3\xF2.",
       "\xCD\xB3, \xEF\xF0\xE8\xE2\xB3\xF2.", kAnsi},
      {"ANSI with a NUL", Bytes("One\0two", 7), Bytes("One\0two", 7), kAnsi},
      // Bytes that begin like a mark but are none.
      {"FF", "\xFF", "\xFF", kAnsi},
      {"FF FF FE", "\xFF\xFF\xFE", "\xFF\xFF\xFE", kAnsi},
      {"FE", "\xFE", "\xFE", kAnsi},
      {"EF BB", "\xEF\xBB", "\xEF\xBB", kAnsi},
      {"EF BB BE, a character of its own", "\xEF\xBB\xBE", "\xEF\xBB\xBE", kUtf8},
      {"00 00 FE", Bytes("\0\0\xFE", 3), Bytes("\0\0\xFE", 3), kAnsi},
      {"a mark later on", "x\xFF\xFE", "x\xFF\xFE", kAnsi},
      {"nothing", "", "", kAnsi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 0 hands the file over whole. Pieces of 1 byte split every mark and every longer character at
    // each place, and 2 to 4 move the cuts about, so the decoder has to carry unfinished bytes
    // from one call to the next.
    for (size_t piece = 0; piece <= 4; ++piece) {
      SCOPED_TRACE(piece);
      const Decoded decoded = Decode(c.file, piece);
      EXPECT_EQ(decoded.text, c.text);
      EXPECT_EQ(decoded.encoding, c.encoding);
    }
    // Run once per row, as the literal decoder takes the whole file. It ties that decoder to the
    // texts written out above before the random test relies on it.
    EXPECT_EQ(oracle::DecodeFile(c.file), c.text) << "the literal decoding";
  }
}

// Each file here has a mark, which settles its form, so the malformed units cannot turn the file
// into ANSI.
TEST(FileDecoderTest, MalformedUnitsBecomeReplacementCharacters) {
  struct Case {
    // Literals such as A with D800 and then B are written in two parts because a hex escape takes
    // in every hex digit after it, and B is one.
    std::string file;
    // One U+FFFD for each malformed unit. In D800 D800 DC00 the first high surrogate stands alone,
    // while the second pairs with DC00 to make U+10000, the bytes F0 90 80 80. A lone high
    // surrogate followed by an odd byte gives two, one for each.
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
      {oracle::Utf32File(U"A", false) + Bytes("\x00\xD8\0\0", 4) + Bytes("\0\0\x11\0", 4) + "B\0",
       "A" + kReplacement + kReplacement + kReplacement},  // a surrogate, beyond U+10FFFF, cut
      {oracle::Utf32File(U"A", true) + "\x7F\xFF\xFF\xFF", "A" + kReplacement},
  };
  for (const Case& c : cases) {
    // The rows have no names, so the trace shows the bytes in printable form.
    SCOPED_TRACE(testing::PrintToString(c.file));
    for (size_t piece = 0; piece <= 4; ++piece) EXPECT_EQ(Decode(c.file, piece).text, c.text);
  }
}

// Only the first 64 KiB decide; a character that their end cuts in two
// counts as UTF-8, and what comes after them is read as they decided.
TEST(FileDecoderTest, TheFirst64KiBDecide) {
  const std::string ascii(FileDecoder::kLookBytes, 'a');
  // Two bytes, then the look's length less 3 of letters, then three bytes: the euro sign starts on
  // the last byte of the look and has two bytes beyond it. The one whole character before it makes
  // the count 1 to 0; if the cut one counted as broken it would be 1 to 1, and the file ANSI.
  const std::string cut_at_the_end = "\xC3\xA9" + ascii.substr(3) + "\xE2\x82\xAC";
  ASSERT_EQ(cut_at_the_end.size(), FileDecoder::kLookBytes + 2);
  // Each row puts something beyond the look that would change the answer if it were counted. In
  // the UTF-16 row the letters fill all but the last unit of the look, so that unit is a high
  // surrogate whose low half comes after, and the test for UTF-16 must let it pass.
  struct Case {
    const char* name;
    std::string file;
    std::string text;
    TextEncoding encoding;
  } cases[] = {
      {"UTF-8 beyond the look", ascii + "\xC3\xA9", ascii + "\xC3\xA9", kAnsi},
      {"a bad byte beyond the look", "\xC3\xA9" + ascii + "\x93", "é" + ascii + "“", kUtf8},
      {"a character cut by the look's end", cut_at_the_end, "é" + ascii.substr(3) + "€", kUtf8},
      {"a broken letter in the look", "\xC3\xA9\xE9" + ascii + "\xC3\xA9",
       "\xC3\xA9\xE9" + ascii + "\xC3\xA9", kAnsi},
      {"UTF-16 whose look ends inside a surrogate pair",
       oracle::Utf16File(std::u16string(FileDecoder::kLookBytes / 2 - 1, u'a') + u"\U0001F600",
                         false, false),
       std::string(FileDecoder::kLookBytes / 2 - 1, 'a') + "😀", kUtf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 0 puts the look's end inside a single piece. 1 and 4096 divide 64 KiB, so a piece ends just
    // there; 3 does not, so a piece straddles it; 65535 leaves the look one byte short after the
    // first piece.
    for (const size_t piece : {size_t{0}, size_t{1}, size_t{3}, size_t{4096}, size_t{65535}}) {
      SCOPED_TRACE(piece);
      const Decoded decoded = Decode(c.file, piece);
      EXPECT_TRUE(decoded.text == c.text);  // too long to print
      EXPECT_EQ(decoded.encoding, c.encoding);
    }
  }
}

// A source that pauses gets its text without waiting for the look to fill:
// the bytes so far decide, and the rest is read as they did.
TEST(FileDecoderTest, DecidesEarlyWhenAskedTo) {
  // The early decision binds even where the whole file would be read otherwise: FF alone decides
  // for ANSI, so the FE after it no longer completes a UTF-16 mark. A character cut at the pause
  // is still joined, E2 82 before it and AC after it giving the euro sign.
  struct Case {
    const char* name;
    std::string before;
    std::string after;
    std::string text;
    TextEncoding encoding;
  } cases[] = {
      {"UTF-8", "Caf\xC3\xA9. ", "\x93ok\x94", "Café. “ok”", kUtf8},
      {"ANSI", "Caf\xE9. ", "\xC3\xA9", "Caf\xE9. \xC3\xA9", kAnsi},
      {"a cut character", "Caf\xC3\xA9 \xE2\x82", "\xAC", "Café €", kUtf8},
      {"half a mark", "\xFF", "\xFE", "\xFF\xFE", kAnsi},
      {"nothing yet", "", "Caf\xC3\xA9", "Café", kUtf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileDecoder decoder(fakes::Cp1252Characters());
    std::string text(decoder.Decode(c.before));
    // Gives out the text held back so far, so it has to be added before that of the next piece.
    text += decoder.DecideNow();
    // With no bytes there is nothing to decide on, so the decoder stays undecided and the bytes
    // that come later settle it, as the last row shows.
    EXPECT_EQ(decoder.decided(), !c.before.empty());
    text += decoder.Decode(c.after);
    text += decoder.Finish();
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(decoder.text_encoding(), c.encoding);
  }
}

// Random files of every kind, read in pieces of random sizes, give the
// literal decoding: marks, both sides of the look, characters and units cut
// across pieces.
TEST(FileDecoderTest, AgreesWithTheLiteralDecodingOnRandomFiles) {
  // A fixed seed, so that a failing file comes up again on the next run of the same build.
  std::mt19937 random(26);
  // Whole characters mixed with stray, overlong and surrogate bytes. Neighbours can also join up:
  // C3 followed by 80 is a well-formed character, and so is E2 82 followed by 80.
  const std::vector<std::string> bytes = {
      "a",
      "Hello world. ",
      "\r\n",
      "\xC3\xA9",
      "\xE2\x82\xAC",
      "\xF0\x9F\x98\x80",
      "\x93",
      "\xE9",
      "\xFF",
      "\xE2\x82",
      "\xC3",
      "\x80",
      "\xED\xA0\x80",
      "\xC0\xAF",
      std::string(1, '\0'),
      "\x1a",
  };
  // D800 and DC00 stand alone or make a pair, depending on what is drawn next to them. The control
  // units and the NUL make a file without a mark fail the strict test for UTF-16. The NUL is built
  // by count, since a literal would give an empty string.
  const std::vector<std::u16string> units = {u"a",
                                             u"Hello world. ",
                                             u"\r\n",
                                             u"\u00e9",
                                             u"\u20ac",
                                             u"\U0001F600",
                                             u"\xD800",
                                             u"\xDC00",
                                             u"\x7f\x80",
                                             u"\x01",
                                             std::u16string(1, u'\0')};
  // The last two are no characters, a surrogate and the first value beyond U+10FFFF, and each
  // becomes U+FFFD.
  const std::vector<std::u32string> points = {U"a",
                                              U"Hello world. ",
                                              U"\u00e9",
                                              U"\U0001F600",
                                              std::u32string(1, char32_t{0xD800}),
                                              std::u32string(1, char32_t{0x110000})};
  // 0 is bytes behind a UTF-8 mark and 1 to 3 bytes without one; 4 and 5 are UTF-16 with a mark, 6
  // and 7 without; 8 and 9 are UTF-32, which has its mark in both. From 4 on, odd numbers are
  // big-endian.
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<size_t> piece(0, 70);
  for (int i = 0; i < 2000; ++i) {
    // One file in twenty is longer than the look.
    const size_t length = i % 20 == 0 ? 70000 : 200;
    std::string file;
    const int k = kind(random);
    if (k <= 3) {
      const std::string text = oracle::RandomMix(random, bytes, length);
      file = (k == 0 ? "\xEF\xBB\xBF" : "") + text;
    } else if (k <= 7) {
      std::u16string text;
      // The length is drawn once, in the loop's first clause, and then stays fixed. Half of
      // |length| in units, and a quarter of it for UTF-32 below, keep the sizes in bytes alike:
      // 200 bytes are 100 units or 50 values.
      for (size_t n = std::uniform_int_distribution<size_t>(0, length / 2)(random);
           text.size() < n;) {
        text += units[std::uniform_int_distribution<size_t>(0, units.size() - 1)(random)];
      }
      file = oracle::Utf16File(text, k % 2 == 1, k <= 5);
    } else {
      std::u32string text;
      for (size_t n = std::uniform_int_distribution<size_t>(0, length / 4)(random);
           text.size() < n;) {
        text += points[std::uniform_int_distribution<size_t>(0, points.size() - 1)(random)];
      }
      file = oracle::Utf32File(text, k == 9);
    }
    // Leaves UTF-16 and UTF-32 files with part of a unit at the end; in the byte files it is one
    // more letter.
    if (i % 5 == 0) file += 'z';
    // A drawn 0 hands a short file over whole. Long files go in pieces of 4096 to 4166 bytes,
    // about 18 calls for 70000 bytes.
    const size_t size = i % 20 == 0 ? 4096 + piece(random) : piece(random);
    const Decoded decoded = Decode(file, size);
    // Both sides must turn a stray byte into the same cp1252 character, the decoder through the
    // table it was built with and the oracle through its default one.
    ASSERT_EQ(decoded.text, oracle::DecodeFile(file))
        << testing::PrintToString(file.substr(0, 300)) << " in pieces of " << size;
    ASSERT_EQ(decoded.encoding, oracle::EncodingOfFile(file));
  }
}

TEST(Utf8Test, TellsWholeSequencesFromCutOnesAndFromNone) {
  struct Case {
    std::string text;
    // For a cut sequence this is the length it would have when whole, not the bytes present: E2 82
    // gives 3. It is 0 where no character can begin, as with ED A0, which any third byte would
    // make a surrogate.
    size_t length;
    bool cut;
  } cases[] = {
      {"a", 1, false},
      {"\xC3\xA9", 2, false},
      {"\xE2\x82\xAC", 3, false},
      {"\xF0\x9F\x98\x80", 4, false},
      {"\xC3", 2, true},
      {"\xE2\x82", 3, true},
      {"\xF0\x9F\x98", 4, true},
      {"\xE0", 3, true},
      {"\xE0\x80", 0, false},          // overlong
      {"\xC0\xAF", 0, false},          // overlong
      {"\xED\xA0\x80", 0, false},      // a surrogate
      {"\xED\xA0", 0, false},          // the front of one
      {"\xF4\x90\x80\x80", 0, false},  // beyond U+10FFFF
      {"\xE2x", 0, false},
      {"\x80", 0, false},  // a lone continuation byte
      {"\xFF", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    const Utf8Sequence sequence = Utf8SequenceFrom(c.text, 0);
    EXPECT_EQ(sequence.length, c.length);
    EXPECT_EQ(sequence.cut, c.cut);
    // This one answers for whole characters only, so a cut one gives 0 here although its full
    // length is reported above.
    EXPECT_EQ(Utf8SequenceAt(c.text, 0), c.cut ? 0 : c.length);
    EXPECT_EQ(oracle::WholeUtf8At(c.text, 0), c.cut ? 0 : c.length);
    EXPECT_EQ(oracle::IsCutUtf8(c.text), c.cut);
  }
}

TEST(Utf8Test, PrefixWithinUtf16UnitsKeepsCharactersWhole) {
  struct Case {
    std::string text;
    // The limit counts UTF-16 units, not bytes or characters: each Cyrillic letter is two bytes
    // but one unit, and an emoji four bytes and two units. With a limit of 2, the letter a takes
    // one unit and the emoji after it would make three, so it is left out whole. A limit beyond
    // the text gives all of it.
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
    EXPECT_EQ(Utf8PrefixWithinUtf16Units(c.text, c.units), c.front);
  }
}

}  // namespace
}  // namespace voxira
