// Character positions turned into byte offsets, by table and against the
// word positions of the installed espeak-ng.

#include "speech/linux/character_offsets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "speech/linux/espeak_synthesizer.h"
#include "speech/linux/quiet_stderr.h"
#include "speech/linux/synthesizer.h"

namespace voxira {
namespace {

TEST(CharacterOffsetsTest, CountsCharactersAsTheSynthesiserDoes) {
  struct Case {
    const char* what;
    std::string text;
    size_t character;
    size_t want;
  } cases[] = {
      {"ASCII", "Hello there", 7, 6},
      {"UTF-8", "caf\xc3\xa9 are", 6, 6},
      {"a four-byte sequence", "\xf0\x9f\x98\x80 are", 3, 5},
      {"bytes once a byte is not UTF-8", "caf\xe9 fine \xc3\xa9t\xc3\xa9 ok", 16, 15},
      {"UTF-8 until then", "caf\xc3\xa9 fine \xe9t\xe9 ok", 15, 15},
      {"the replacement character", "\xef\xbf\xbd are", 5, 4},
      // The library reads this overlong form as one character: one byte
      // early, so the text is taken up a little before the word.
      {"an overlong form", "\xc0\x80 are", 3, 2},
      {"a sequence cut short", "ab\xc3", 4, 3},
      {"past the end", "abc", 10, 3},
      {"the first character", "abc", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CharacterOffsets offsets(c.text);
    EXPECT_EQ(offsets.ByteOffset(c.character), c.want);
  }
  // Positions that go back are counted again from the start.
  CharacterOffsets offsets("caf\xc3\xa9 are you");
  EXPECT_EQ(offsets.ByteOffset(10), 10u);
  EXPECT_EQ(offsets.ByteOffset(6), 6u);
  EXPECT_EQ(offsets.ByteOffset(4), 3u);
}

// espeak-ng's own word positions, turned into byte offsets, fall on the
// starts of words: plain text, UTF-8, 8-bit text, and UTF-8 up to a byte
// that is not (the library reads the rest byte by byte).
TEST(CharacterOffsetsTest, TheLibrarysWordsBeginWhereTheirOffsetsSay) {
  class Marks : public SampleSink {
   public:
    explicit Marks(std::string_view text) : offsets_(text) {}
    bool OnSamples(const int16_t*, size_t) override { return true; }
    void OnMark(TextMark mark, size_t character) override {
      if (mark == TextMark::kWord) words.push_back(offsets_.ByteOffset(character));
    }
    std::vector<size_t> words;

   private:
    CharacterOffsets offsets_;
  };
  EspeakSynthesizer synthesizer;
  bool started;
  {
    StderrSwitch stderr_switch;
    QuietStderr quiet(stderr_switch);
    started = synthesizer.Start();
  }
  if (!started) GTEST_SKIP() << "espeak-ng cannot start here";
  struct Case {
    std::string text;
    bool whole_words;  // else some words are spelled out letter by letter
  } cases[] = {
      {"Hello there, my friend; how are you. Fine, thanks.", true},
      {"caf\xc3\xa9 cr\xc3\xa8me and \xc3\xa9t\xc3\xa9, with more words after them", true},
      {"caf\xe9 cr\xe8me and \xe9t\xe9, with more words after them", true},
      {"caf\xc3\xa9 cr\xc3\xa8me and a na\xefve word, with more words after it", true},
      // Read byte by byte from the first byte that is not UTF-8 on, so the
      // two bytes of each later "\xc3\xa9" are two letters.
      {"a na\xefve caf\xc3\xa9 and cr\xc3\xa8me, with more words after them", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Marks marks(c.text);
    synthesizer.Synthesize(c.text.c_str(), c.text.size(), marks);
    ASSERT_GE(marks.words.size(), 8u);
    for (size_t i = 0; i < marks.words.size(); ++i) {
      const size_t offset = marks.words[i];
      ASSERT_LT(offset, c.text.size());
      if (i > 0) {
        EXPECT_GE(offset, marks.words[i - 1]);
      }
      if (!c.whole_words) continue;
      EXPECT_NE(c.text[offset], ' ') << "at " << offset;
      EXPECT_TRUE(offset == 0 || c.text[offset - 1] == ' ') << "at " << offset;
    }
    EXPECT_EQ(marks.words.back(), c.text.rfind(' ') + 1);
  }
}

}  // namespace
}  // namespace voxira
