// The player against a fake audio output and clock: held pauses, the pause
// between texts, broken streams and reconnection.

#include "speech/linux/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "speech/linux/time_bounds.h"
#include "unit/linux/fake_audio.h"
#include "unit/linux/fake_clock.h"

namespace voxira {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class PlayerTest : public ::testing::Test {
 protected:
  PlayerTest() : player(audio.Opener(), clock, TimeBounds()) { audio.pace = &clock; }

  bool PlayText(int silent_before, int sound, int silent_after) {
    const std::vector<int16_t> samples = Samples(silent_before, sound, silent_after);
    return player.Play(samples.data(), samples.size()) && player.FinishText();
  }

  FakeClock clock;
  FakeAudio audio;
  Player player;
};

TEST_F(PlayerTest, TheSilenceAtTheEndOfATextIsHeldBack) {
  ASSERT_TRUE(player.Open(1000));
  ASSERT_TRUE(PlayText(0, 500, 300));
  EXPECT_EQ(audio.Log(), (std::vector<std::string>{"open", "sound 500", "drain"}));
}

// A new stream has been quiet for as long as anyone can tell, so the first
// text's leading silence would only delay its first sound.
TEST_F(PlayerTest, TheFirstTextOnANewStreamStartsWithItsSound) {
  ASSERT_TRUE(player.Open(1000));
  ASSERT_TRUE(PlayText(12, 500, 0));
  EXPECT_EQ(audio.Log(), (std::vector<std::string>{"open", "sound 500", "drain"}));
}

// The pause between two texts is the held end pause plus the next text's
// leading silence, less the time the stream has already been quiet: the
// delay before the next text and the stream's measured start-up delay.
TEST_F(PlayerTest, ThePauseBeforeTheNextTextMakesUpWhatTheDelayLeftOver) {
  struct Case {
    int drain_latency_ms;
    int delay_ms;
    int want_silence;
  } cases[] = {
      {0, 0, 310},       // straight on: the whole pause
      {0, 100, 210},     // the delay counts as pause
      {40, 100, 170},    // so does a stream that takes 40 ms to drain
      {3000, 100, 210},  // a stall is not the stream's delay
      {0, 310, 0},       // late enough: no silence at all
      {0, 5000, 0},      // a long wait adds none either
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("drain latency " + std::to_string(c.drain_latency_ms) + " ms, delay " +
                 std::to_string(c.delay_ms) + " ms");
    FakeAudio fresh_audio;
    fresh_audio.pace = &clock;
    fresh_audio.drain_latency = milliseconds(c.drain_latency_ms);
    Player fresh(fresh_audio.Opener(), clock, TimeBounds());
    ASSERT_TRUE(fresh.Open(1000));
    const std::vector<int16_t> first = Samples(0, 1000, 300);
    ASSERT_TRUE(fresh.Play(first.data(), first.size()));
    ASSERT_TRUE(fresh.FinishText());
    clock.Advance(milliseconds(c.delay_ms));
    const std::vector<int16_t> second = Samples(10, 500, 0);
    ASSERT_TRUE(fresh.Play(second.data(), second.size()));
    const std::vector<std::string> log = fresh_audio.Log();
    EXPECT_EQ(Total(log, "silence"), c.want_silence);
    EXPECT_EQ(Total(log, "sound"), 1500);
  }
}

// A text whose sound ran dry for a while (the synthesis fell behind on a
// busy machine) drains that much later. That is no delay of the stream's,
// and the next pause keeps its length: the least of the recent measures
// counts.
TEST_F(PlayerTest, ATextThatRanDryDoesNotShortenTheNextPause) {
  audio.drain_latency = milliseconds(40);
  ASSERT_TRUE(player.Open(1000));
  auto play = [&](int stalled_ms, int delay_ms) {
    const std::vector<int16_t> text = Samples(0, 500, 300);
    const int before = Total(audio.Log(), "silence");
    EXPECT_TRUE(player.Play(text.data(), text.size()));
    clock.Advance(milliseconds(stalled_ms));
    EXPECT_TRUE(player.FinishText());
    clock.Advance(milliseconds(delay_ms));
    return Total(audio.Log(), "silence") - before;
  };
  play(0, 100);
  // The pause in front of each text: 300 ms, less the 100 ms delay and the
  // 40 ms the stream takes; the pause after the text that ran dry too.
  EXPECT_EQ(play(0, 100), 160);
  EXPECT_EQ(play(80, 100), 160);
  EXPECT_EQ(play(0, 100), 160);
  EXPECT_EQ(play(0, 100), 160);
}

TEST_F(PlayerTest, SilenceInsideATextIsPlayedAsItStands) {
  ASSERT_TRUE(player.Open(1000));
  const std::vector<int16_t> part1 = Samples(0, 100, 50);
  const std::vector<int16_t> part2 = Samples(70, 100, 0);
  ASSERT_TRUE(player.Play(part1.data(), part1.size()));
  ASSERT_TRUE(player.Play(part2.data(), part2.size()));
  EXPECT_EQ(audio.Log(),
            (std::vector<std::string>{"open", "sound 100", "silence 120", "sound 100"}));
}

TEST_F(PlayerTest, HeldSilenceIsBounded) {
  ASSERT_TRUE(player.Open(1000));
  ASSERT_TRUE(PlayText(0, 10, 0));
  const std::vector<int16_t> pauses(5000, 0);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(player.Play(pauses.data(), pauses.size()));
  const std::vector<int16_t> sound = Samples(0, 10, 0);
  ASSERT_TRUE(player.Play(sound.data(), sound.size()));
  EXPECT_EQ(Total(audio.Log(), "silence"), 2000);
}

TEST_F(PlayerTest, ABrokenStreamFailsThePlayAndTheDrain) {
  ASSERT_TRUE(player.Open(1000));
  audio.writes_before_break = 0;
  const std::vector<int16_t> sound = Samples(0, 10, 0);
  EXPECT_FALSE(player.Play(sound.data(), sound.size()));
  audio.writes_before_break = -1;
  audio.drain_fails = true;
  ASSERT_TRUE(player.Reconnect());
  ASSERT_TRUE(player.Play(sound.data(), sound.size()));
  EXPECT_FALSE(player.FinishText());
}

// The first stream may come from an opener of its own (the connection made
// while the voice loaded); every later one comes from the player's.
TEST_F(PlayerTest, OnlyTheFirstStreamComesFromTheOpenerGivenToOpen) {
  FakeAudio first;
  ASSERT_TRUE(player.Open(1000, first.Opener()));
  first.writes_before_break = 0;
  const std::vector<int16_t> sound = Samples(0, 10, 0);
  EXPECT_FALSE(player.Play(sound.data(), sound.size()));
  ASSERT_TRUE(player.Reconnect());
  ASSERT_TRUE(player.Play(sound.data(), sound.size()));
  EXPECT_EQ(first.Log(), (std::vector<std::string>{"open", "write failed"}));
  EXPECT_EQ(audio.Log(), (std::vector<std::string>{"open", "sound 10"}));
}

// The program's bounds: a try every 250 ms for 30 s, a step of at most 1 s
// counted. Shrunken ones: a try every 500 ms for 2 s, or steps of 5 s.
TEST_F(PlayerTest, ReconnectTriesAgainForItsWindowOfRunningTime) {
  TimeBounds shrunken;
  shrunken.reconnect_window = seconds(2);
  shrunken.reconnect_interval = milliseconds(500);
  TimeBounds long_steps;
  long_steps.longest_running_step = seconds(5);
  struct Case {
    const char* what;
    TimeBounds bounds;
    int failed_opens;  // -1: the output never comes back
    SteadyClock::duration sleep_step;
    bool want_back;
    int want_min_attempts;
    int want_max_attempts;
  } cases[] = {
      {"back after 5 attempts", TimeBounds(), 5, SteadyClock::duration::zero(), true, 6, 6},
      {"never back", TimeBounds(), -1, SteadyClock::duration::zero(), false, 120, 122},
      // A program stopped for 10 s at every try counts 1 s each time, so it
      // still tries for its whole window.
      {"never back, the program stopped between tries", TimeBounds(), -1, seconds(10), false, 30,
       32},
      {"never back, a shrunken window", shrunken, -1, SteadyClock::duration::zero(), false, 5, 5},
      {"back within a shrunken window", shrunken, 3, SteadyClock::duration::zero(), true, 4, 4},
      {"never back, stopped between tries, steps of 5 s counted", long_steps, -1, seconds(10),
       false, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock fresh_clock;
    fresh_clock.SetSleepStep(c.sleep_step);
    FakeAudio fresh_audio;
    Player fresh(fresh_audio.Opener(), fresh_clock, c.bounds);
    ASSERT_TRUE(fresh.Open(1000));
    fresh_audio.failed_opens_left = c.failed_opens;
    EXPECT_EQ(fresh.Reconnect(), c.want_back);
    const std::vector<std::string> log = fresh_audio.Log();
    const int attempts = static_cast<int>(log.size()) - 1;
    EXPECT_GE(attempts, c.want_min_attempts);
    EXPECT_LE(attempts, c.want_max_attempts);
    const std::vector<int16_t> sound = Samples(0, 10, 0);
    EXPECT_EQ(fresh.Play(sound.data(), sound.size()), c.want_back);
  }
}

}  // namespace
}  // namespace voxira
