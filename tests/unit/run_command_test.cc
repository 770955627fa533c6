/*
 * Hands command tails to RunCommand on a fake platform and checks what came of them: the texts
 * spoken, their encodings, the boxes shown, the files opened and the order of events in one log.
 * The fakes keep adding to their records from run to run, so the tables that call RunCommand build
 * a new FakePlatform for each row, while the other tests use the fixture's own. The date and time
 * texts and the quote stripping are also checked directly, without a run.
 */
#include "front/run_command.h"

#include <gtest/gtest.h>

#include "kit/fake_platform.h"
#include "oracle/about_text.h"
#include "speech/speak_text.h"

namespace voxira {
namespace {

using fakes::EventLog;
using fakes::FakePlatform;

// What an empty tail is answered with.
constexpr char kTheGreeting[] = "Hello? Is this thing on? Can you hear me?\r\n";

// Sets the fields by name, so the tests do not depend on the order in which LocalTime declares
// them.
LocalTime At(int year, int month, int day, int hour, int minute, int second) {
  LocalTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  return t;
}

class RunCommandTest : public ::testing::Test {
 protected:
  // Month and day differ, so a swapped order would show in "03-09-2026", and the hour 14 shows
  // that the clock text counts to 24.
  void SetUp() override { fake.services.now = At(2026, 3, 9, 14, 3, 27); }

  FakePlatform fake;
};

// The rows also fix the order of the decisions. Keywords are matched against the tail as typed, so
// a quoted DATE is spoken as the word and not as today's date. Quotes come off only if the tail
// both starts and ends with one, and a tail that is empty after that gets the greeting.
TEST_F(RunCommandTest, ChoosesWhatToSpeakFromTheTail) {
  struct Case {
    std::string tail;
    std::string spoken;
  } cases[] = {
      {"", kTheGreeting},
      {"Hello world", "Hello world"},
      {"date", "Today is 03-09-2026"},
      {"Date", "Today is 03-09-2026"},
      {"DATE", "Today is 03-09-2026"},
      {"time", "It is 14:03:27"},
      {"DATE TIME", "It is 14:03:27 on 03-09-2026"},
      {"time date", "It is 14:03:27 on 03-09-2026"},
      {"can you hear me NOW?", "Give me a break!"},
      {"can you hear me now", "can you hear me now"},  // no question mark
      {"DATE ", "DATE "},                              // trailing space: no keyword
      {"DATE  TIME", "DATE  TIME"},
      {"\"DATE\"", "DATE"},  // quotes stripped, then spoken
      {"\"\"a \"b\" c\"\"", "a \"b\" c"},
      {"\" padded \"", " padded "},
      {"\"", kTheGreeting},  // one quote is first and last byte
      {"\"\"\"", kTheGreeting},
      {"\"open only", "\"open only"},
      {"closed only\"", "closed only\""},
      {"/ ?", "/ ?"},
      {"?x", "?x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    FakePlatform f;
    f.services.now = fake.services.now;
    EXPECT_EQ(RunCommand(c.tail, f.platform, f.speech), 0);
    EXPECT_EQ(f.voices.spoken, std::vector<std::string>{c.spoken});
    EXPECT_EQ(f.voices.created, 2);  // the probe and the text
  }
}

TEST_F(RunCommandTest, ProbesTheEngineBeforeSpeaking) {
  RunCommand("Hello", fake.platform, fake.speech);
  // The first create, pause and release are the probe, whose voice is gone before the tail is
  // looked up as a file name. Only when that search finds nothing is a second voice made for the
  // text.
  EXPECT_EQ(fake.log, (EventLog{"create", "pause 10", "release", "search Hello", "create",
                                "speak Hello", "pause 10", "pause 100", "poll 100", "release"}));
}

TEST_F(RunCommandTest, PausesBeforeTheGreeting) {
  RunCommand("", fake.platform, fake.speech);
  // Unlike the run with "Hello", there is no search, as an empty tail names no file, and a pause
  // of 10 stands between the probe's release and the new voice.
  EXPECT_EQ(fake.log, (EventLog{"create", "pause 10", "release", "pause 10", "create",
                                std::string("speak ") + kTheGreeting, "pause 10", "pause 100",
                                "poll 100", "release"}));
}

TEST_F(RunCommandTest, UsageRequestShowsTheAboutBoxWithoutTouchingTheEngine) {
  // The one information box, whether a speech engine is there or not.
  struct Case {
    const char* tail;
    bool engine;
  } cases[] = {{"?", true}, {"/?", true}, {"?", false}, {"/?", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tail) + (c.engine ? " with engine" : " without engine"));
    FakePlatform f;
    f.voices.script.creation_fails = !c.engine;
    EXPECT_EQ(RunCommand(c.tail, f.platform, f.speech), 0);
    // The whole log is compared, so a file search or a second box would fail the test as well.
    EXPECT_EQ(f.log, (EventLog{std::string("box about About VOXIRA | ") + oracle::kAboutText}));
    // Attempts are checked here because a probe that failed would leave no voice behind to be
    // counted.
    EXPECT_EQ(f.voices.creation_attempts, 0);
  }
}

// The tails take one of each kind: greeting, plain text, keyword and quoted file name. All end
// alike, with one failed creation, the two boxes and still the exit code 0.
TEST_F(RunCommandTest, MissingEngineShowsBothBoxesInOrderAndSpeaksNothing) {
  for (const char* tail : {"", "Hello", "DATE", "\"file.txt\""}) {
    SCOPED_TRACE(tail);
    FakePlatform f;
    f.voices.script.creation_fails = true;
    f.files.AddFile("file.txt", "Text.");
    EXPECT_EQ(RunCommand(tail, f.platform, f.speech), 0);
    EXPECT_EQ(
        f.WithoutPauses(),
        (EventLog{"create failed", "box error VOXIRA ERROR | Speech engine failed to initialize!",
                  "box error VOXIRA ERROR | Error: no compatible speech engine found."}));
    // The file named by the last tail exists, so it stays unopened because the probe comes before
    // any reading.
    EXPECT_TRUE(f.files.opened.empty());
  }
}

// The time comes from the first read, 23:59:59 on the 9th, and the date from the second, already
// the 10th. A single read would give 03-09-2026, and reading the date first would give 00:00:00 on
// 03-09-2026.
TEST_F(RunCommandTest, CombinedPhraseReadsTheClockTwiceTimeFirst) {
  // The clock ticks past midnight between the two reads.
  fake.services.later_times = {At(2026, 3, 9, 23, 59, 59), At(2026, 3, 10, 0, 0, 0)};
  RunCommand("date time", fake.platform, fake.speech);
  EXPECT_EQ(fake.voices.spoken, std::vector<std::string>{"It is 23:59:59 on 03-10-2026"});
  EXPECT_EQ(fake.services.clock_reads, 2);
}

TEST_F(RunCommandTest, ClockTextsHaveLeadingZeros) {
  struct Case {
    LocalTime now;
    const char* date;
    const char* time;
  } cases[] = {
      {At(2007, 6, 5, 0, 0, 0), "06-05-2007", "00:00:00"},
      {At(1999, 12, 31, 23, 59, 59), "12-31-1999", "23:59:59"},
      {At(2026, 1, 2, 9, 5, 7), "01-02-2026", "09:05:07"},
      {At(2100, 10, 10, 10, 10, 10), "10-10-2100", "10:10:10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    fake.services.now = c.now;
    EXPECT_EQ(CurrentDateText(fake.services), c.date);
    EXPECT_EQ(CurrentTimeText(fake.services), c.time);
  }
}

// Whole runs of quotes go from each end, but a quote inside stays, and a blank ends the run. A
// quote on one end only is removed here too, although RunCommand speaks such a tail unchanged.
// With three quotes the first pass takes everything, so the second must cope with an empty text.
TEST(StripQuotesTest, RemovesLeadingThenTrailingQuotesOnly) {
  struct Case {
    std::string text;
    std::string stripped;
  } cases[] = {
      {"\"a\"", "a"},   {"\"\"a\"\"\"", "a"}, {"\" a \"", " a "}, {"\"a\"b\"", "a\"b"},
      {"\"\"\"", ""},   {"\"", ""},           {"", ""},           {"abc", "abc"},
      {"\"abc", "abc"}, {"abc\"", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StripQuotes(c.text), c.stripped);
  }
}

// The name is searched without its quotes. The first chunk is spoken with a line end in front, and
// the second keeps the blank that followed the first sentence.
TEST_F(RunCommandTest, TailNamingAFileReadsItInsteadOfSpeakingIt) {
  fake.files.AddFile("my notes.txt", "One. Two.");
  RunCommand("\"my notes.txt\"", fake.platform, fake.speech);
  // The file stays open while its chunks are spoken, one voice each.
  EXPECT_EQ(fake.WithoutPauses(),
            (EventLog{"create", "release", "search my notes.txt", "open my notes.txt", "create",
                      "speak \r\nOne.", "poll 100", "release", "create", "speak  Two.", "poll 100",
                      "release", "close my notes.txt"}));
}

// Every text reaches the voice with the encoding it is known to have, never
// one guessed from its bytes: the tail's own, the program's ASCII for its
// phrases and greeting, a file's as its start decides.
TEST_F(RunCommandTest, EveryTextCarriesItsEncodingToTheVoice) {
  constexpr TextEncoding kAnsi = TextEncoding::kAnsi;
  constexpr TextEncoding kUtf8 = TextEncoding::kUtf8;
  // The two lists run in parallel: each entry of encodings belongs to the text at the same place
  // in spoken. A tail given as a plain string counts as ANSI.
  struct Case {
    const char* name;
    CommandTail tail;
    std::vector<std::string> spoken;
    std::vector<TextEncoding> encodings;
  } cases[] = {
      // C9 92 happens to be UTF-8, and is still the code page's "É’".
      {"ANSI that looks like UTF-8", "REN\xC9\x92S BAR", {"REN\xC9\x92S BAR"}, {kAnsi}},
      {"a UTF-8 tail", CommandTail("Привет", kUtf8), {"Привет"}, {kUtf8}},
      {"a UTF-8 tail that is a keyword",
       CommandTail("date", kUtf8),
       {"Today is 03-09-2026"},
       {kAnsi}},
      {"an empty UTF-8 tail", CommandTail("", kUtf8), {kTheGreeting}, {kAnsi}},
      // The pasted quotes come out as the code page's.
      {"a file in UTF-8", "utf8.txt", {"\r\nCafé “ok”."}, {kUtf8}},
      {"a file in the code page", "ansi.txt", {"\r\nJOS\xC9\x92S.", " Caf\xE9."}, {kAnsi, kAnsi}},
      {"a file in UTF-16 named by a UTF-8 tail",
       CommandTail("utf16.txt", kUtf8),
       {"\r\nok"},
       {kUtf8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform f;
    f.services.now = fake.services.now;
    f.files.AddFile("utf8.txt", "Caf\xC3\xA9 \x93ok\x94.");
    f.files.AddFile("ansi.txt", "JOS\xC9\x92S. Caf\xE9.");
    // The length is given because the text holds NUL bytes: two bytes of byte order mark and two
    // for each letter make 6. Without it the string would end at the first NUL, after 3 bytes.
    f.files.AddFile("utf16.txt", std::string("\xFF\xFEo\0k\0", 6));
    RunCommand(c.tail, f.platform, f.speech);
    EXPECT_EQ(f.voices.spoken, c.spoken);
    EXPECT_EQ(f.voices.encodings, c.encodings);
  }
}

// A file that is found but does not open ends the run in silence; its name is not spoken in its
// place. The failed attempt still appears in the list of opened files.
TEST_F(RunCommandTest, FileThatCannotBeOpenedSpeaksNothing) {
  fake.files.AddFile("locked.txt", "Secret.").can_open = false;
  RunCommand("locked.txt", fake.platform, fake.speech);
  EXPECT_EQ(fake.files.opened, std::vector<std::string>{"locked.txt"});
  EXPECT_TRUE(fake.voices.spoken.empty());
  EXPECT_EQ(fake.voices.created, 1);  // the probe only
}

// A keyword wins over a file of the same name. An entry that is found but declined is treated like
// no file at all, so its name is spoken as text.
TEST_F(RunCommandTest, KeywordsAndDeclinedNamesAreNeverReadAsFiles) {
  fake.files.AddFile("DATE", "Not read.");
  fake.files.AddEntry("folder", FoundEntry{true, false, false});
  RunCommand("DATE", fake.platform, fake.speech);
  RunCommand("folder", fake.platform, fake.speech);
  EXPECT_TRUE(fake.files.opened.empty());
  // Both runs used the fixture's one fake, so their texts stand here one after the other.
  EXPECT_EQ(fake.voices.spoken, (std::vector<std::string>{"Today is 03-09-2026", "folder"}));
}

}  // namespace
}  // namespace voxira
