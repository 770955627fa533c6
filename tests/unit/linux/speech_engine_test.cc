// The engine's worker with a fake synthesiser, audio output and clock: one
// text at a time, a text spoken again after a break from the clause being
// heard, given up for good, stalled, cancelled while its bytes are being
// read or as it ends, and the start's three outcomes. The time bounds are
// shrunken where a test shows their effect.

#include "speech/linux/speech_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "speech/linux/player.h"
#include "speech/linux/time_bounds.h"
#include "speech/linux/voice.h"
#include "unit/linux/engine_fixture.h"
#include "unit/linux/fake_audio.h"
#include "unit/linux/fake_clock.h"
#include "unit/linux/fake_synthesizer.h"

namespace voxira {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The engine copies a text 16 KiB at a time.
constexpr size_t kPieceLimit = 16384;

class EngineTest : public EngineFixture {};

// The engine has room for one text: another one is taken once the first
// has been heard or cancelled, and a wait or a cancel for an earlier text
// leaves a later one alone.
TEST_F(EngineTest, OneTextAtATimeIsTaken) {
  Start();
  const std::string first = "Hello.";
  const std::string second = std::string("a\0b", 3);
  const std::string third = "Third.";
  // The first text is held in the output while the second is offered.
  audio.writes_block = true;
  const uint64_t one = engine.Speak(first);
  EXPECT_EQ(engine.Speak(second), 0u);
  audio.Unblock();
  EXPECT_EQ(WaitLong(one), WaitResult::kFinished);
  const uint64_t two = engine.Speak(second);
  ASSERT_NE(two, 0u);
  EXPECT_EQ(WaitLong(two), WaitResult::kFinished);
  EXPECT_EQ(WaitLong(one), WaitResult::kFailed);
  const uint64_t three = engine.Speak(third);
  engine.Cancel(two);
  EXPECT_EQ(WaitLong(three), WaitResult::kFinished);
  EXPECT_EQ(synthesizer.Pieces(), (std::vector<std::string>{"Hello.", "a b", "Third."}));
  EXPECT_EQ(Total(audio.Log(), "sound"), 150);
}

TEST_F(EngineTest, ALongTextIsFedInBoundedPieces) {
  Start();
  std::string text;
  while (text.size() < 3 * kPieceLimit) text += "Word after word. ";
  EXPECT_EQ(WaitLong(engine.Speak(text)), WaitResult::kFinished);
  std::string joined;
  for (const std::string& piece : synthesizer.Pieces()) {
    EXPECT_LE(piece.size(), kPieceLimit);
    joined += piece;
  }
  EXPECT_EQ(joined, text);
}

TEST_F(EngineTest, ATextCutOffByABrokenStreamIsSpokenAgainFromItsStart) {
  Start();
  audio.writes_before_break = 3;
  audio.failed_opens_left = 2;
  const std::string text = "Sentence.";
  EXPECT_EQ(WaitLong(engine.Speak(text)), WaitResult::kFinished);
  EXPECT_EQ(synthesizer.Pieces(), (std::vector<std::string>{"Sentence.", "Sentence."}));
  const std::vector<std::string> log = audio.Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "open failed"), 2);
  EXPECT_EQ(log.back(), "drain");
  EXPECT_FALSE(engine.failed());
}

// The fake synthesiser writes one byte a write, so the write that fails is
// the byte being heard. At 1000 samples a second, 3 s are 300 bytes.
// Shrunken to 1 s, the most spoken twice is 100 bytes.
TEST(EngineResumeTest, ABrokenTextGoesOnFromTheClauseBeingHeard) {
  std::string long_clause;
  for (int i = 0; i < 80; ++i) long_clause += "word ";
  const std::string clause_of_a_second_and_a_half = long_clause.substr(0, 150);
  struct Case {
    const char* what;
    std::string text;
    int broken_at;          // the byte whose write fails
    int longest_queue_ms;   // what the stream may hold
    int longest_repeat_ms;  // the bound on what is spoken twice
    std::string want;       // the text spoken after the break
  } cases[] = {
      {"in a clause's second word", "One two, three four, five six.", 17, 0, 3000,
       "three four, five six."},
      {"in a clause's first word", "One two, three four, five six.", 10, 0, 3000,
       "three four, five six."},
      // What came before the word may share the buffer that broke.
      {"in the buffer a clause begins in", "One two, three four, five six.", 9, 0, 3000,
       "One two, three four, five six."},
      // The clause's first 50 ms may still have been in the output.
      {"just after a clause's start", "One two, three four, five six.", 12, 50, 3000,
       "One two, three four, five six."},
      {"in a clause of over 3 s: from the word", long_clause, 352, 0, 3000,
       long_clause.substr(350)},
      {"in a clause of 1.5 s: from its start", clause_of_a_second_and_a_half, 122, 0, 3000,
       clause_of_a_second_and_a_half},
      {"in a clause of 1.5 s, the bound shrunken to 1 s: from the word",
       clause_of_a_second_and_a_half, 122, 0, 1000, clause_of_a_second_and_a_half.substr(120)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock clock;
    FakeAudio audio;
    FakeSynthesizer synthesizer;
    TimeBounds bounds;
    bounds.longest_repeat = milliseconds(c.longest_repeat_ms);
    Player player(audio.Opener(), clock, bounds);
    SpeechEngine engine(synthesizer, player, clock, bounds);
    audio.longest_queue = milliseconds(c.longest_queue_ms);
    ASSERT_EQ(engine.Start([&player] { return player.Open(1000); }), StartResult::kRunning);
    audio.writes_before_break = c.broken_at;
    EXPECT_EQ(engine.WaitFor(engine.Speak(c.text), seconds(10)), WaitResult::kFinished);
    EXPECT_EQ(synthesizer.Pieces(), (std::vector<std::string>{c.text, c.want}));
  }
}

TEST_F(EngineTest, AnOutputGoneForGoodFailsTheTextAndTheEngine) {
  Start();
  audio.writes_before_break = 1;
  audio.failed_opens_left = -1;
  const std::string text = "Never heard.";
  const std::string later = "Not taken.";
  EXPECT_EQ(WaitLong(engine.Speak(text)), WaitResult::kFailed);
  EXPECT_TRUE(engine.failed());
  EXPECT_EQ(engine.Speak(later), 0u);
}

// A write that never returns, polled 500 ms apart: busy until the stall
// bound, then failed for good. The voice tells the completion wait the same
// bound.
TEST(EngineStallTest, AStalledOutputIsGivenUpAfterTheStallBound) {
  TimeBounds shrunken;
  shrunken.stall = seconds(2);
  TimeBounds short_steps = shrunken;
  short_steps.longest_running_step = milliseconds(100);
  struct Case {
    const char* what;
    TimeBounds bounds;
    int want_min_polls;
    int want_max_polls;
    int64_t want_stall_ms;
  } cases[] = {
      {"the program's 75 s", TimeBounds(), 150, 155, 75000},
      {"shrunken to 2 s", shrunken, 4, 5, 2000},
      // Each 500 ms between polls counts as 100 ms of running time.
      {"2 s, with steps of at most 100 ms counted", short_steps, 20, 21, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock clock;
    FakeAudio audio;
    FakeSynthesizer synthesizer;
    Player player(audio.Opener(), clock, c.bounds);
    SpeechEngine engine(synthesizer, player, clock, c.bounds);
    ASSERT_EQ(engine.Start([&player] { return player.Open(1000); }), StartResult::kRunning);
    EXPECT_EQ(EspeakVoice(engine).LongestStallMs(), c.want_stall_ms);
    audio.writes_block = true;
    const std::string text = "Stuck.";
    const uint64_t ticket = engine.Speak(text);
    while (!player.in_output_call()) std::this_thread::yield();
    int polls = 0;
    WaitResult result = WaitResult::kBusy;
    while (result == WaitResult::kBusy && polls < 1000) {
      clock.Advance(milliseconds(500));
      result = engine.WaitFor(ticket, SteadyClock::duration::zero());
      ++polls;
    }
    EXPECT_EQ(result, WaitResult::kFailed);
    EXPECT_GE(polls, c.want_min_polls);
    EXPECT_LE(polls, c.want_max_polls);
    EXPECT_TRUE(engine.failed());
    audio.Unblock();
  }
}

TEST_F(EngineTest, ACancelledTextIsNotReadAgain) {
  Start();
  // Slow enough that the text is still being spoken when it is cancelled.
  audio.writes_block = true;
  std::string text;
  while (text.size() < 4 * kPieceLimit) text += "More and more words. ";
  const uint64_t ticket = engine.Speak(text);
  while (synthesizer.Pieces().empty()) std::this_thread::yield();
  engine.Cancel(ticket);
  // The bytes may go away now: the worker must not copy another piece.
  text.assign(text.size(), 'X');
  audio.Unblock();
  const uint64_t next = engine.Speak("Next.");
  EXPECT_EQ(WaitLong(next), WaitResult::kFinished);
  const std::vector<std::string> pieces = synthesizer.Pieces();
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces.back(), "Next.");
  EXPECT_EQ(pieces.front().find('X'), std::string::npos);
  const std::vector<std::string> log = audio.Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "flush"), log.end());
}

// A text cancelled while the end of its sound drains: its end must not
// count for the next text, which is spoken in full.
TEST_F(EngineTest, ATextCancelledAsItEndsLeavesTheNextOneToBeSpoken) {
  Start();
  audio.drains_block = true;
  const uint64_t first = engine.Speak("First.");
  for (;;) {
    const std::vector<std::string> log = audio.Log();
    if (std::find(log.begin(), log.end(), "drain") != log.end()) break;
    std::this_thread::yield();
  }
  engine.Cancel(first);
  const uint64_t second = engine.Speak("Second.");
  ASSERT_NE(second, 0u);
  audio.Unblock();
  EXPECT_EQ(WaitLong(second), WaitResult::kFinished);
  EXPECT_EQ(WaitLong(first), WaitResult::kFailed);
  EXPECT_EQ(synthesizer.Pieces(), (std::vector<std::string>{"First.", "Second."}));
  EXPECT_EQ(Total(audio.Log(), "sound"), 130);
}

// The three ways a start can go. A start-up that blocks past the bound is
// released by the test afterwards, and its engine then destroyed, which
// joins the worker.
TEST(EngineStartTest, TheStartUpsAnswerDecidesWhetherTextsAreTaken) {
  enum class StartUp { kSucceeds, kFails, kBlocks };
  struct Case {
    const char* what;
    StartUp start_up;
    StartResult want;
    bool want_failed;
  } cases[] = {
      {"the start-up succeeds", StartUp::kSucceeds, StartResult::kRunning, false},
      {"the start-up fails", StartUp::kFails, StartResult::kFailed, true},
      {"the start-up blocks past the bound", StartUp::kBlocks, StartResult::kTimedOut, true},
  };
  // The start's bound, shrunken to 100 ms.
  struct Parts {
    static TimeBounds Bounds() {
      TimeBounds bounds;
      bounds.start = milliseconds(100);
      return bounds;
    }
    FakeClock clock;
    FakeAudio audio;
    FakeSynthesizer synthesizer;
    Player player{audio.Opener(), clock, Bounds()};
    SpeechEngine engine{synthesizer, player, clock, Bounds()};
  };
  // A gate the blocking start-up waits at; shared with the worker, so that
  // it lives as long as the worker's copy of the start-up does.
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<Parts> parts(new Parts());
    const auto gate = std::make_shared<Gate>();
    const StartUp start_up = c.start_up;
    Player* const player = &parts->player;
    const StartResult result = parts->engine.Start([gate, start_up, player] {
      if (start_up == StartUp::kBlocks) {
        std::unique_lock<std::mutex> lock(gate->mutex);
        gate->opened.wait(lock, [&gate] { return gate->open; });
        return true;
      }
      return start_up == StartUp::kSucceeds && player->Open(1000);
    });
    EXPECT_EQ(result, c.want);
    EXPECT_EQ(parts->engine.failed(), c.want_failed);
    const uint64_t ticket = parts->engine.Speak("Hello.");
    EXPECT_EQ(ticket != 0, !c.want_failed);
    if (ticket != 0) {
      EXPECT_EQ(parts->engine.WaitFor(ticket, seconds(10)), WaitResult::kFinished);
    }
    if (start_up != StartUp::kBlocks) continue;
    // Let the worker through: it finds the engine failed, takes no text and
    // ends. The start-up's own answer does not bring the engine back.
    {
      std::lock_guard<std::mutex> lock(gate->mutex);
      gate->open = true;
    }
    gate->opened.notify_all();
    // The worker's copy of the start-up goes when the worker ends; a worker
    // that goes on waiting for texts fails the test instead of hanging it.
    const auto give_up = std::chrono::steady_clock::now() + seconds(10);
    while (gate.use_count() > 1 && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(milliseconds(1));
    }
    EXPECT_EQ(gate.use_count(), 1) << "the worker did not end";
    EXPECT_TRUE(parts->engine.failed());
    EXPECT_EQ(parts->engine.Speak("Later."), 0u);
    EXPECT_TRUE(parts->synthesizer.Pieces().empty());
    // The engine joins its worker; one that has not ended is kept, not
    // waited for.
    if (gate.use_count() > 1) static_cast<void>(parts.release());
  }
}

}  // namespace
}  // namespace voxira
