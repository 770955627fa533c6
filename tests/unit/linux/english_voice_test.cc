// Tests of what the Linux engine does for its English voice: the text folded
// to what flite reads, the scripts it hands to espeak-ng, the clock's dates
// and times in words, the utterances a text is cut into, and the places a
// synthesis reports turned back into the words of the original text; then
// flite itself, where it is installed, through the language's synthesiser.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "speech/linux/character_offsets.h"
#include "speech/linux/english_text.h"
#include "speech/linux/flite_synthesizer.h"
#include "speech/linux/language_synthesizer.h"
#include "speech/linux/quiet_stderr.h"
#include "speech/linux/synthesizer.h"
#include "speech/linux/text_pieces.h"

namespace voxira {
namespace {

TEST(FoldToAsciiTest, GivesFliteTextItReadsWell) {
  struct Case {
    const char* what;
    std::string text;
    std::string want;
  } cases[] = {
      {"ASCII stays", "Hello, world. It's 5 o'clock!", "Hello, world. It's 5 o'clock!"},
      {"accents come off", "caf\xc3\xa9's na\xc3\xafve cr\xc3\xa8me", "cafe's naive creme"},
      {"letters without a base",
       "Stra\xc3\x9f"
       "e \xc5\x93uvre \xc3\x86sir \xc5\x81\xc3\xb3"
       "d\xc5\xba",
       "Strasse oeuvre AEsir Lodz"},
      {"a decomposed accent", "cafe\xcc\x81", "cafe"},
      {"8-bit text is Latin-1", "caf\xe9 na\xefve", "cafe naive"},
      {"the euro before an amount",
       "\xe2\x82\xac"
       "5 and \xe2\x82\xac 1 and \xe2\x82\xac"
       "3.50",
       " 5 euros and  1 euro and  3.50 euros"},
      {"the pound",
       "\xc2\xa3"
       "20",
       " 20 pounds"},
      {"a sign after the amount", "5 \xe2\x82\xac", "5  euros "},
      {"curly quotes", "\xe2\x80\x9cYes,\xe2\x80\x9d it\xe2\x80\x99s \xe2\x80\x98so\xe2\x80\x99",
       "\"Yes,\" it's 'so'"},
      {"dashes pause", "late\xe2\x80\x94very late \xe2\x80\x93 or not",
       "late -- very late  --  or not"},
      {"a hyphen and the minus",
       "well\xe2\x80\x90known \xe2\x88\x92"
       "5",
       "well-known -5"},
      {"the ellipsis", "Wait\xe2\x80\xa6 what", "Wait... what"},
      {"spaces",
       "a\xc2\xa0"
       "b\xe2\x80\xaf"
       "c\xe2\x80\x83"
       "d",
       "a b c d"},
      {"invisible marks",
       "co\xc2\xad"
       "operate\xe2\x80\x8b",
       "cooperate"},
      {"other signs keep words apart", "yes\xf0\x9f\x98\x80no \xe2\x86\x92 up", "yes no   up"},
      {"control bytes",
       "a\x01"
       "b\tc\r\nd",
       "a b\tc\r\nd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PreparedText folded = FoldToAscii(c.text);
    EXPECT_EQ(folded.text, c.want);
    ASSERT_EQ(folded.source.size(), folded.text.size() + 1);
    EXPECT_EQ(folded.source.back(), c.text.size());
    EXPECT_TRUE(std::is_sorted(folded.source.begin(), folded.source.end()) ||
                c.text.find("\xe2\x82\xac") != std::string::npos ||
                c.text.find("\xc2\xa3") != std::string::npos);
  }
  // Each byte goes back to the character it came from.
  const PreparedText folded = FoldToAscii("na\xc3\xafve caf\xc3\xa9");
  EXPECT_EQ(folded.SourceOf(2), 2u);  // the "i" of the two-byte "ï"
  EXPECT_EQ(folded.SourceOf(3), 4u);
  EXPECT_EQ(folded.SourceOf(6), 7u);
}

TEST(HoldsOtherScriptTest, LettersOfOtherScriptsGoToEspeak) {
  struct Case {
    const char* what;
    std::string text;
    bool want;
  } cases[] = {
      {"Cyrillic", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82", true},
      {"Greek in English", "the word \xce\xbb\xcf\x8c\xce\xb3\xce\xbf\xcf\x82", true},
      {"CJK", "\xe4\xbd\xa0\xe5\xa5\xbd", true},
      {"Arabic", "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", true},
      {"Hebrew", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", true},
      {"Hangul", "\xec\x95\x88\xeb\x85\x95", true},
      {"Latin with accents", "caf\xc3\xa9 \xc5\x93uvre", false},
      {"signs and emoji",
       "\xe2\x82\xac"
       "5 \xe2\x80\x94 \xf0\x9f\x98\x80",
       false},
      // Bytes read one by one after the first that is not UTF-8 are
      // Latin-1, however they would read as UTF-8.
      {"8-bit text", "caf\xe9 \xd0\x9f", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HoldsOtherScript(c.text), c.want);
  }
}

TEST(SayClockTest, DatesAndTimesAreSaidAsWords) {
  struct Case {
    std::string text;
    std::string want;
  } cases[] = {
      {"Today is 03-09-2026", "Today is March ninth, twenty twenty-six"},
      {"It is 14:03:27", "It is fourteen hours, three minutes and twenty-seven seconds"},
      {"It is 14:03:27 on 12-31-1999",
       "It is fourteen hours, three minutes and twenty-seven seconds on December "
       "thirty-first, nineteen ninety-nine"},
      {"01-01-2000.", "January first, two thousand."},
      {"07-04-2005", "July fourth, two thousand and five"},
      {"02-22-1905", "February twenty-second, nineteen oh five"},
      {"11-30-1900", "November thirtieth, nineteen hundred"},
      {"01:01:01", "one hour, one minute and one second"},
      {"12:30:00", "twelve hours and thirty minutes"},
      {"00:00:05", "five seconds"},
      {"00:00:00", "zero hours"},
      // Not the two shapes, or not a date or time: as it stands.
      {"13-09-2026 03-32-2026 3-09-2026", "13-09-2026 03-32-2026 3-09-2026"},
      {"03-09-20261 a03-09-2026 03-09-2026-b", "03-09-20261 a03-09-2026 03-09-2026-b"},
      {"24:00:00 12:60:00 12:30 1:02:03", "24:00:00 12:60:00 12:30 1:02:03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PreparedText said = SayClock(c.text);
    EXPECT_EQ(said.text, c.want);
    ASSERT_EQ(said.source.size(), said.text.size() + 1);
  }
  // The words stand for the date's first byte.
  const PreparedText said = SayClock("On 03-09-2026 yes");
  EXPECT_EQ(said.SourceOf(said.text.find("twenty")), 3u);
  EXPECT_EQ(said.SourceOf(said.text.find("yes")), 14u);
}

TEST(SplitUtterancesTest, SentencesAsFliteBreaksThemAndLongOnesAtClauses) {
  const auto split = [](std::string_view text, size_t longest, bool short_first) {
    std::vector<std::string> pieces;
    for (const Utterance& u : SplitUtterances(text, longest, short_first)) {
      pieces.push_back(std::string(text.substr(u.begin, u.end - u.begin)) +
                       (u.ends_sentence ? "|" : "+"));
    }
    return pieces;
  };
  using Pieces = std::vector<std::string>;
  EXPECT_EQ(split("One two. Three? Four! five: Six", 40, false),
            (Pieces{"One two. |", "Three? |", "Four! |", "five: |", "Six|"}));
  // A full stop before a small letter, or after what looks like an
  // abbreviation, ends no sentence.
  EXPECT_EQ(split("Mr. Smith met Dr. Jones at 5 p.m. today. Then", 40, false),
            (Pieces{"Mr. Smith met Dr. Jones at 5 p.m. today. |", "Then|"}));
  EXPECT_EQ(split("  \r\nHello.\r\n\r\nthere  ", 40, false),
            (Pieces{"  \r\nHello.\r\n\r\n|", "there  |"}));
  EXPECT_TRUE(split(" \r\n ", 40, false).empty());
  // A long sentence is cut at its last clause end within the limit, else at
  // the limit.
  EXPECT_EQ(split("a b c d, e f g h i, j k l m n o p q r s", 10, false),
            (Pieces{"a b c d, e f g h i, +", "j k l m n o p q r s|"}));
  EXPECT_EQ(split("a b c d, e f g h i, j k l m n o p q r s", 8, false),
            (Pieces{"a b c d, +", "e f g h i, +", "j k l m n o p q +", "r s|"}));
  // The first piece is short when asked for: up to an early clause end, or
  // eight words.
  EXPECT_EQ(split("a b c, d e f g h i j k l m n. Next one", 40, true),
            (Pieces{"a b c, +", "d e f g h i j k l m n. |", "Next one|"}));
  EXPECT_EQ(split("a b c d e f g h i j k l m n", 40, true),
            (Pieces{"a b c d e f g h +", "i j k l m n|"}));
  EXPECT_EQ(split("a b c d e f", 40, true), (Pieces{"a b c d e f|"}));
}

TEST(WordStartAtTest, APositionInsideOrBeforeAWordGoesToItsStart) {
  const std::string_view text = "In 2026, 3,000  people came";
  struct Case {
    size_t offset;
    size_t want;
  } cases[] = {
      {0, 0}, {1, 0}, {2, 3}, {4, 3}, {3, 3}, {11, 9}, {14, 16}, {15, 16}, {18, 16}, {27, 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(WordStartAt(text, c.offset), c.want);
  }
}

TEST(CharacterNumbersTest, TurnsOffsetsBackIntoCharacters) {
  const std::string text = "caf\xc3\xa9 na\xefve \xc3\xa9t\xc3\xa9";
  CharacterNumbers numbers(text);
  CharacterOffsets offsets(text);
  for (size_t character = 1; character <= 16; ++character) {
    SCOPED_TRACE(character);
    EXPECT_EQ(numbers.CharacterAt(offsets.ByteOffset(character)), character);
  }
  // Back again, and inside a character.
  EXPECT_EQ(numbers.CharacterAt(0), 1u);
  EXPECT_EQ(numbers.CharacterAt(4), 5u);
}

TEST(ResamplerTest, KeepsTheLengthInTimeAndSilenceSilent) {
  Resampler resampler(22050, 16000);
  std::vector<int16_t> out;
  std::vector<int16_t> ramp(2205);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i);
  // In uneven calls, as the library hands its buffers over.
  resampler.Take(ramp.data(), 1000, &out);
  resampler.Take(ramp.data() + 1000, 1, &out);
  resampler.Take(ramp.data() + 1001, 1204, &out);
  EXPECT_NEAR(static_cast<double>(out.size()), 1600.0, 1.0);
  for (size_t i = 1; i < out.size(); ++i) {
    EXPECT_NEAR(out[i] - out[i - 1], 22050.0 / 16000.0, 1.0) << "at " << i;
  }
  const std::vector<int16_t> silence(441, 0);
  Resampler quiet(22050, 16000);
  out.clear();
  quiet.Take(silence.data(), silence.size(), &out);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; }));
}

// Records what a synthesis reports; can stop it after some samples.
class Recording : public SampleSink {
 public:
  bool OnSamples(const int16_t* samples, size_t count) override {
    samples_.insert(samples_.end(), samples, samples + count);
    return stop_after == 0 || samples_.size() < stop_after;
  }
  void OnMark(TextMark mark, size_t character) override { marks.push_back({mark, character}); }

  struct Mark {
    TextMark mark;
    size_t character;
  };
  std::vector<Mark> marks;
  size_t stop_after = 0;
  size_t sounding() const {
    return static_cast<size_t>(
        std::count_if(samples_.begin(), samples_.end(), [](int16_t v) { return v != 0; }));
  }
  size_t size() const { return samples_.size(); }
  const std::vector<int16_t>& samples() const { return samples_; }

 private:
  std::vector<int16_t> samples_;
};

// flite's voice through the synthesiser of the English (C) locale; a test
// is skipped where flite is not installed.
class FliteVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LC_ALL", "C", 1);
    ASSERT_TRUE(synthesizer.Start([this](int r) { rate = r; }));
    if (!synthesizer.uses_flite()) GTEST_SKIP() << "flite is not installed here";
  }
  void TearDown() override { unsetenv("LC_ALL"); }

  StderrSwitch stderr_switch;
  LanguageSynthesizer synthesizer{stderr_switch};
  // The rate the synthesiser gave when it started.
  int rate = 0;
};

// flite's voice through the synthesiser of the English locale: its words are
// reported at the starts of the words of the text as it was given, accents
// and all, its sentences where they begin, and a sink's stop ends it.
TEST_F(FliteVoiceTest, ReportsTheWordsOfTheOriginalTextAndStops) {
  EXPECT_EQ(rate, 16000);
  const std::string text =
      "Hello there, my friend. Caf\xc3\xa9 na\xc3\xafve 03-09-2026 \xe2\x80\x94 how are you?";
  Recording recording;
  synthesizer.Synthesize(text.c_str(), text.size(), recording);
  EXPECT_GT(recording.sounding(), 16000u);
  CharacterOffsets offsets(text);
  std::vector<size_t> words;
  std::vector<size_t> sentences;
  for (const Recording::Mark& mark : recording.marks) {
    const size_t at = offsets.ByteOffset(mark.character);
    if (mark.mark == TextMark::kWord) words.push_back(at);
    if (mark.mark == TextMark::kSentence) sentences.push_back(at);
  }
  // The date's four words all stand for it.
  const std::vector<size_t> want = {0, 6, 13, 16, 24, 30, 37, 37, 37, 37, 52, 56, 60};
  EXPECT_EQ(words, want);
  EXPECT_EQ(sentences, (std::vector<size_t>{0, 24}));

  Recording stopped;
  stopped.stop_after = 1000;
  synthesizer.Synthesize(text.c_str(), text.size(), stopped);
  EXPECT_LT(stopped.size(), 8000u);
}

// The breath of an "h" sets in below hearing; that part of it becomes
// silence, so that the sound is heard as soon as it starts, in every
// sentence, and what is heard stays as flite made it.
TEST_F(FliteVoiceTest, ASoundIsAudibleFromItsFirstMilliseconds) {
  const std::string text = "Hello world. How are you?";
  Recording recording;
  synthesizer.Synthesize(text.c_str(), text.size(), recording);
  const std::vector<int16_t>& samples = recording.samples();
  const auto audible = [](int16_t v) { return v >= 328 || v <= -328; };
  // Each stretch of sound after at least 50 ms of silence.
  size_t sounds = 0;
  size_t silent = 800;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0) {
      ++silent;
      continue;
    }
    if (silent >= 800) {
      ++sounds;
      const size_t loud = static_cast<size_t>(
          std::find_if(samples.begin() + static_cast<std::ptrdiff_t>(i), samples.end(), audible) -
          samples.begin());
      EXPECT_LE(loud - i, 32u) << "sound " << sounds << " starts " << (loud - i) / 16
                               << " ms before it is audible";
    }
    silent = 0;
  }
  EXPECT_EQ(sounds, 2u);
}

// The pauses in |samples| between sounds, in 10 ms frames: runs of at
// least two frames below 1 % of full scale.
std::vector<int> PausesBetweenSounds(const std::vector<int16_t>& samples) {
  std::vector<bool> quiet;
  for (size_t at = 0; at + 160 <= samples.size(); at += 160) {
    quiet.push_back(std::all_of(samples.begin() + static_cast<std::ptrdiff_t>(at),
                                samples.begin() + static_cast<std::ptrdiff_t>(at + 160),
                                [](int16_t v) { return v < 328 && v > -328; }));
  }
  std::vector<int> pauses;
  int run = 0;
  bool sounded = false;
  for (const bool q : quiet) {
    if (q) {
      ++run;
      continue;
    }
    if (sounded && run >= 2) pauses.push_back(run);
    sounded = true;
    run = 0;
  }
  return pauses;
}

// The first text of a run is made with flite's pauses shortened, so that
// its sound comes sooner; its pauses still last as long as flite's own.
TEST_F(FliteVoiceTest, TheFirstTextKeepsTheLengthsOfItsPauses) {
  const std::string text = "Well, my dear old friend, how are you today? Fine, thanks.";
  Recording first;
  synthesizer.Synthesize(text.c_str(), text.size(), first);
  Recording again;
  synthesizer.Synthesize(text.c_str(), text.size(), again);
  const std::vector<int> quick = PausesBetweenSounds(first.samples());
  const std::vector<int> own = PausesBetweenSounds(again.samples());
  ASSERT_GE(own.size(), 3u);
  ASSERT_EQ(quick.size(), own.size());
  for (size_t i = 0; i < own.size(); ++i) {
    EXPECT_NEAR(quick[i], own[i], std::max(2, own[i] / 8)) << "pause " << i << ", in 10 ms";
  }
  // The sound between them keeps its length too.
  EXPECT_NEAR(static_cast<double>(first.size()), static_cast<double>(again.size()),
              0.03 * static_cast<double>(again.size()));
}

}  // namespace
}  // namespace voxira
