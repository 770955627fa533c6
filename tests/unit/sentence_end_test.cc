// FindSentenceEnd against the table of cuts and the literal steps.

#include "reader/sentence_end.h"

#include <gtest/gtest.h>

#include <random>

#include "common/text.h"
#include "oracle/literal_reader.h"
#include "oracle/random_text.h"
#include "oracle/upper_casings.h"
#include "reader/file_reader.h"

namespace voxira {
namespace {

TEST(FindSentenceEndTest, CutsWhereTheRulesSay) {
  // "~" stands for CR LF and ">" for a tab, to keep the table readable.
  struct Case {
    std::string text;
    int32_t position;
    int32_t cut;
  } cases[] = {
      {"~Hello world. How are you?", 0, 14},
      {"~Ends here.", 0, 12},
      {"~One.~Two", 0, 6},
      {"~End.>Next", 0, 0},
      {"~Note: this", 0, 7},
      {"~Really?! No", 0, 10},
      {"~Wait... what?", 0, 9},
      {"~Pi is 3.14 exactly. Yes", 0, 21},
      {"~Time 10:30 now: ok", 0, 17},
      {"~(Hi.) There", 0, 0},
      {"~Call J. Smith now.", 0, 20},
      {"~A. Smith", 0, 4},
      {"~I see Mr. Smith.", 0, 18},
      {"~I see~Mr. Smith", 0, 12},
      {"~See (Dr. Who) now.", 0, 20},
      {"~Call me J.R. Smith.", 0, 21},
      {"~The U.S. army", 0, 10},
      {"~The Pty. Ltd", 0, 10},
      {"~see st. x", 0, 0},
      {"~It costs $5. Fine", 0, 0},
      {"~Go . Now", 0, 0},
      {"~Title~~First line. More", 0, 11},
      {"~Title~~No end here", 0, 0},
      {"~A~~B~~D. E", 0, 7},
      {"Title~~Text. More", 11, 9},
      {" How are you?", 14, 0},
      {"First line. More", 11, 0},
      {"First line. Pi is 3.14", 11, 11},
      {" Pi is 3.14", 0, 0},
      {"~Pi is 3.14", 0, 0},
      // The same after a cut: the sentence end before the search position
      // is not gone back to, since the text begins with a space or a CR.
      {" One two. Pi is 3.14", 10, 0},
      {"~One two. Pi is 3.14", 11, 0},
      {"", 0, 0},
      // Outside the callers' promise: the search gives up instead of
      // starting over again and again.
      {"No end. x.y", 7, 7},  // starts over from the front and finds "end."
      {"a.b", 0, 0},
      {"Hello.", -5, 6},
      {"Hello.", 2147483647, 0},
  };
  for (const Case& c : cases) {
    std::string text;
    for (char ch : c.text) {
      if (ch == '~')
        text += "\r\n";
      else if (ch == '>')
        text += '\t';
      else
        text += ch;
    }
    SCOPED_TRACE(c.text + " from " + std::to_string(c.position));
    EXPECT_EQ(FindSentenceEnd(text, c.position), c.cut);
    EXPECT_EQ(oracle::FindSentenceEnd(text, c.position), c.cut);
  }
}

TEST(FindSentenceEndTest, VowelsAreDecidedByTheGivenUpperCasing) {
  // An upper-casing that turns 0xE9 into 'E' makes it a vowel.
  unsigned char upper[256];
  for (int b = 0; b < 256; ++b) {
    upper[b] = static_cast<unsigned char>(UpperCaseAsciiByte(static_cast<char>(b)));
  }
  upper[0xE9] = 'E';
  const std::string text = "\r\nSee d\xe9. Next";
  EXPECT_EQ(FindSentenceEnd(text, 0), 0);
  EXPECT_EQ(FindSentenceEnd(text, 0, CharClasses(upper)), 9);
}

// Texts made of the bytes that matter to the splitter, in random mixes.
std::string RandomText(std::mt19937& random, size_t max_length) {
  static const std::vector<std::string> pieces = {
      "a",    "e",    "y",        "b",  "st", "Mr",   "J",
      " ",    " ",    "  ",       ".",  ".",  ":",    "!",
      "?",    "...",  "(",        "[",  "{",  ")",    "\r",
      "\n",   "\r\n", "\r\n\r\n", "\t", "3",  "\x1a", std::string(1, '\0'),
      "\xe9", "\xff", "Word",     "i",  "mi", "\xfd",
  };
  return oracle::RandomMix(random, pieces, max_length);
}

TEST(FindSentenceEndTest, AgreesWithTheLiteralStepsOnRandomTexts) {
  std::mt19937 random(20070605);
  for (const oracle::NamedUpperCasing& casing : oracle::kUpperCasings) {
    SCOPED_TRACE(casing.name);
    const CharClasses classes = ClassesFor(casing.upper);
    for (int i = 0; i < 10000; ++i) {
      const std::string text = RandomText(random, i % 10 == 0 ? 200 : 40);
      std::uniform_int_distribution<int32_t> position(-2, static_cast<int32_t>(text.size()) + 2);
      const int32_t from = i % 3 == 0 ? 0 : position(random);
      const int32_t got = FindSentenceEnd(text, from, classes);
      ASSERT_EQ(got, oracle::FindSentenceEnd(text, from, casing.upper))
          << testing::PrintToString(text) << " from " << from;
      ASSERT_TRUE(got == 0 || (got >= 1 && got <= static_cast<int32_t>(text.size())));
    }
  }
}

}  // namespace
}  // namespace voxira
