#include "speech/speak_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "kit/fake_platform.h"

namespace voxira {
namespace {

using fakes::EventLog;
using fakes::FakePlatform;

std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

class SpeakTextTest : public ::testing::Test {
 protected:
  bool Speak(const std::string& text) {
    return SpeakText(text, TextEncoding::kAnsi, fake.voices, fake.services, fake.speech);
  }

  int Count(const std::string& event) const {
    return static_cast<int>(std::count(fake.log.begin(), fake.log.end(), event));
  }

  FakePlatform fake;
};

TEST_F(SpeakTextTest, EmptyTextCreatesAndReleasesAVoiceAndSpeaksNothing) {
  EXPECT_TRUE(Speak(""));
  EXPECT_EQ(fake.log, (EventLog{"create", "pause 10", "release"}));
}

TEST_F(SpeakTextTest, PacingPausesFollowTheLineEnds) {
  struct Case {
    std::string text;
    int pacing_pauses;
  } cases[] = {
      {"Hello", 1},
      {"A\r\nB", 2},
      {"A\r\nB\r\n", 2},
      {"\r\n", 1},
      {"\r\n\r\n", 2},
      {"\r\r\n", 1},
      {"A\nB", 1},
      {"\r", 1},
      {"\n\r", 1},
      {"A\r\n\r\nB", 3},
      {std::string("a\0b", 3), 1},
      // Longer texts, with pairs at their ends and thousands of pairs.
      {std::string(15, 'a') + "\r\n" + std::string(15, 'b') + "\r\n" + "c", 3},
      {std::string(16, 'a') + "\r\n", 1},
      {"\r\n" + std::string(30, 'a') + "\r", 2},
      {std::string(31, '\r') + "\n\n", 2},
      {Repeat("\r\n", 3000), 3000},
      {Repeat("ab\r\n", 700) + "c", 701},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    FakePlatform f;
    SpeakText(c.text, TextEncoding::kAnsi, f.voices, f.services, f.speech);
    EventLog want{"create", "speak " + c.text};
    for (int i = 0; i < c.pacing_pauses; ++i) want.push_back("pause 10");
    want.insert(want.end(), {"pause 100", "poll 100", "release"});
    EXPECT_EQ(f.log, want);
  }
}

// The pacing pauses against a walk over the bytes from left to right, on
// generated texts of CRs, LFs and letters, some of them thousands of bytes
// long.
TEST_F(SpeakTextTest, PacingPausesAgreeWithAPlainCountOnGeneratedTexts) {
  std::mt19937 random(20070605);
  const char bytes[] = {'\r', '\n', 'a'};
  for (int round = 0; round < 400; ++round) {
    const size_t length = 1 + random() % (round % 20 == 0 ? 9000 : 600);
    std::string text(length, 'a');
    for (char& c : text) c = bytes[random() % 3];
    int pairs = 0;
    for (size_t at = 0; at + 1 < text.size();) {
      if (text[at] == '\r' && text[at + 1] == '\n') {
        ++pairs;
        at += 2;
      } else {
        ++at;
      }
    }
    const bool ends_with_pair = text.size() >= 2 && text.substr(text.size() - 2) == "\r\n";
    SCOPED_TRACE(testing::PrintToString(text));
    FakePlatform f;
    SpeakText(text, TextEncoding::kAnsi, f.voices, f.services, f.speech);
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "pause 10"), pairs + (ends_with_pair ? 0 : 1));
  }
}

TEST_F(SpeakTextTest, PollsEveryHundredMillisecondsUntilDone) {
  fake.voices.script.busy_polls = 4;
  EXPECT_TRUE(Speak("Busy for a while"));
  EXPECT_EQ(Count("poll 100"), 5);
  EXPECT_EQ(Count("pause 100"), 5);
  // Each poll comes right after its own pause, and the voice goes last.
  const auto first_poll = std::find(fake.log.begin(), fake.log.end(), "pause 100");
  for (auto it = first_poll; it + 1 < fake.log.end(); it += 2) {
    EXPECT_EQ(*it, "pause 100");
    EXPECT_EQ(*(it + 1), "poll 100");
  }
  EXPECT_EQ(fake.log.back(), "release");
}

TEST_F(SpeakTextTest, FailedSpeakStillWaitsAndSucceeds) {
  fake.voices.script.speak_fails = true;
  EXPECT_TRUE(Speak("Hello"));
  EXPECT_EQ(fake.log,
            (EventLog{"create", "speak Hello", "pause 10", "pause 100", "poll 100", "release"}));
}

TEST_F(SpeakTextTest, GivesUpOnFailingPollsOnlyAfterTimeEnoughForTheText) {
  // Two seconds and 200 ms a byte of failed polls: 20 + 2 x 5 for "Hello",
  // 20 + 2 x 100 for a hundred bytes. The reading goes on afterwards.
  struct Case {
    std::string text;
    int polls;
  } cases[] = {{"Hello", 30}, {std::string(100, 'a'), 220}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    FakePlatform f;
    f.voices.script.polls_fail = true;
    EXPECT_TRUE(SpeakText(c.text, TextEncoding::kAnsi, f.voices, f.services, f.speech));
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "poll 100"), c.polls);
    EXPECT_EQ(f.log.back(), "release");
    EXPECT_FALSE(f.speech.engine_failed);
  }
}

TEST_F(SpeakTextTest, GivesUpOnlyAfterTwentyFailedPollsInARow) {
  // "Hello" has had time enough after 30 polls; from then on the wait ends
  // at the twentieth failed poll in a row, and an answered poll, busy or
  // not, starts the count again.
  struct Case {
    const char* name;
    std::string answers;  // then every poll fails
    int polls;
  } cases[] = {
      {"40 busy answers, then failures", std::string(40, 'b'), 60},
      {"29 failures and a busy answer, then failures", std::string(29, 'x') + "b", 50},
      {"19 failures and a busy answer, five times, then failures",
       Repeat(std::string(19, 'x') + "b", 5), 120},
      {"19 failures and a busy answer, five times, then done",
       Repeat(std::string(19, 'x') + "b", 5) + "d", 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform f;
    f.voices.script.poll_answers = c.answers;
    f.voices.script.polls_fail = true;
    EXPECT_TRUE(SpeakText("Hello", TextEncoding::kAnsi, f.voices, f.services, f.speech));
    EXPECT_EQ(f.voices.polls, c.polls);
    EXPECT_EQ(f.log.back(), "release");
    EXPECT_FALSE(f.speech.engine_failed);
  }
}

TEST_F(SpeakTextTest, AVoiceBusyPastThirtySecondsAndAQuarterSecondAByteIsHung) {
  // Every pass of the wait is a 100 ms pause and a poll that takes poll_ms.
  // A pass that seems to take longer than a second counts as one second:
  // the program was stopped meanwhile.
  struct Case {
    const char* name;
    size_t length;
    int poll_ms;
    int polls;
    int64_t elapsed_ms;
  } cases[] = {
      {"Hello, polls at once: 31.25 s", 5, 0, 313, 31300},
      {"Hello, polls that wait their 100 ms", 5, 100, 157, 31400},
      {"5,000 bytes: 30 s + 1,250 s", 5000, 0, 12800, 1280000},
      {"5,000 bytes, polls that wait their 100 ms", 5000, 100, 6400, 1280000},
      {"Hello, the program stopped in every poll", 5, 60000, 32, 32 * 60100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform f;
    f.voices.script.never_done = true;
    f.voices.script.poll_ms = c.poll_ms;
    const std::string text(c.length, 'a');
    const int64_t before_wait = 10;  // the one pacing pause
    EXPECT_FALSE(SpeakText(text, TextEncoding::kAnsi, f.voices, f.services, f.speech));
    EXPECT_EQ(f.voices.polls, c.polls);
    EXPECT_EQ(f.services.elapsed_ms - before_wait, c.elapsed_ms);
    EXPECT_TRUE(f.speech.engine_failed);
    // The voice goes before the one box, and the run treats the engine as
    // failed from then on.
    ASSERT_GE(f.log.size(), 2u);
    EXPECT_EQ(f.log[f.log.size() - 2], "release");
    EXPECT_EQ(f.log.back(), "box error VOXIRA ERROR | Speech engine failed to initialize!");
    EXPECT_FALSE(SpeakText("Next", TextEncoding::kAnsi, f.voices, f.services, f.speech));
    EXPECT_EQ(f.voices.created, 1);
    EXPECT_EQ(f.log.back(), "box error VOXIRA ERROR | Speech engine failed to initialize!");
  }
}

TEST_F(SpeakTextTest, AVoiceBusyJustUnderTheLimitIsHeardToItsEnd) {
  // 312 busy answers at 100 ms are 31.2 s, under "Hello"'s 31.25 s.
  fake.voices.script.busy_polls = 312;
  EXPECT_TRUE(Speak("Hello"));
  EXPECT_EQ(fake.voices.polls, 313);
  EXPECT_FALSE(fake.speech.engine_failed);
  EXPECT_EQ(fake.log.back(), "release");
}

TEST_F(SpeakTextTest, AVoiceThatMayStallGetsThatMuchLonger) {
  // A voice that may itself stall for 75 s on its sound server: 106.25 s for
  // "Hello" before it counts as hung.
  fake.voices.script.never_done = true;
  fake.voices.script.stall_ms = 75000;
  EXPECT_FALSE(Speak("Hello"));
  EXPECT_EQ(fake.voices.polls, 1063);
  EXPECT_TRUE(fake.speech.engine_failed);
}

TEST_F(SpeakTextTest, TimeSpentWaitingForTheTurnDoesNotCountAsBusy) {
  // Ten minutes behind other programs' speech, then busy just under the
  // limit: the text is still heard to its end.
  fake.voices.script.turn_polls = 6000;
  fake.voices.script.busy_polls = 6000 + 311;
  EXPECT_TRUE(Speak("Hello"));
  EXPECT_FALSE(fake.speech.engine_failed);
}

TEST_F(SpeakTextTest, MissingEngineShowsOneBoxAndLatches) {
  fake.voices.script.creation_fails = true;
  EXPECT_FALSE(Speak(""));
  EXPECT_TRUE(fake.speech.engine_failed);
  EXPECT_FALSE(Speak("Hello"));
  EXPECT_FALSE(Speak(""));
  EXPECT_EQ(fake.log, (EventLog{"create failed",
                                "box error VOXIRA ERROR | Speech engine failed to initialize!"}));
  EXPECT_EQ(fake.voices.creation_attempts, 1);
}

TEST_F(SpeakTextTest, EngineLostWhileSpeakingEndsTheWaitAndLatches) {
  // Two polls answer busy, the third finds the engine gone for good: the
  // wait ends there, not after the failed-poll bound.
  fake.voices.script.never_done = true;
  fake.voices.script.lost_after_polls = 2;
  EXPECT_FALSE(Speak("Hello. A longer text than the bound would allow."));
  EXPECT_TRUE(fake.speech.engine_failed);
  EXPECT_EQ(Count("poll 100"), 3);
  EXPECT_FALSE(Speak("Next"));
  EXPECT_EQ(fake.voices.created, 1);
  EXPECT_EQ(fake.log.back(), "box error VOXIRA ERROR | Speech engine failed to initialize!");
  EXPECT_EQ(Count("box error VOXIRA ERROR | Speech engine failed to initialize!"), 1);
  // The voice is released before the box.
  EXPECT_EQ(fake.log[fake.log.size() - 2], "release");
}

TEST_F(SpeakTextTest, EveryCallHasAFreshVoiceReleasedBeforeItReturns) {
  const std::string text = "Same text\r\n";
  for (int i = 1; i <= 3; ++i) {
    Speak(text);
    EXPECT_EQ(fake.voices.created, i);
    EXPECT_EQ(fake.voices.released, i);
  }
  EXPECT_EQ(text, "Same text\r\n");
  EXPECT_EQ(fake.voices.spoken, std::vector<std::string>(3, text));
}

}  // namespace
}  // namespace voxira
