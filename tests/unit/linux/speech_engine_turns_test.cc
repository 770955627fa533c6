// Two engines, each on its own fakes, taking turns in one queue folder: a
// run that asks while a text is spoken gets in at the text's next sentence,
// and one that was stopped while it spoke loses its turn and then goes on.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "speech/linux/player.h"
#include "speech/linux/speech_engine.h"
#include "speech/linux/time_bounds.h"
#include "speech/linux/turn_queue.h"
#include "unit/linux/fake_audio.h"
#include "unit/linux/fake_clock.h"
#include "unit/linux/fake_synthesizer.h"

namespace voxira {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class EngineTurnsTest : public ::testing::Test {
 protected:
  struct Run {
    explicit Run(const std::string& folder)
        : player(audio.Opener(), clock, TimeBounds()),
          turns(TurnQueue::InRuntimeFolder(folder.c_str(), "/nonexistent", getuid(), TimeBounds())),
          engine(synthesizer, player, clock, TimeBounds(), turns.get()) {}
    FakeClock clock;
    FakeAudio audio;
    FakeSynthesizer synthesizer;
    Player player;
    std::unique_ptr<TurnQueue> turns;
    SpeechEngine engine;
  };

  void SetUp() override {
    char name[] = "/tmp/voxira-turns-test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
    a_.reset(new Run(folder_));
    b_.reset(new Run(folder_));
    for (Run* run : {a_.get(), b_.get()}) {
      ASSERT_TRUE(run->turns);
      ASSERT_EQ(run->engine.Start([run] { return run->player.Open(1000); }), StartResult::kRunning);
    }
  }
  void TearDown() override {
    // A check that failed may leave a worker blocked in a write.
    if (a_) a_->audio.Unblock();
    if (b_) b_->audio.Unblock();
    a_.reset();
    b_.reset();
    EXPECT_EQ(std::system(("rm -rf " + folder_).c_str()), 0);
  }

  // Waits, for at most 10 s of real time, until |holds| is true.
  template <typename Condition>
  static bool Until(Condition holds) {
    const SteadyClock::time_point deadline = SteadyClock::now() + seconds(10);
    while (!holds()) {
      if (SteadyClock::now() > deadline) return false;
      std::this_thread::sleep_for(milliseconds(1));
    }
    return true;
  }
  static bool UntilWaiting(Run& run) {
    return Until([&run] { return run.engine.waiting_for_turn(); });
  }
  // The first run blocked in its first write, with the turn.
  bool UntilAHoldsTheTurn() {
    return Until([this] { return a_->player.in_output_call(); });
  }
  // Waits for the text |ticket| for at most 10 s of real time: the fake
  // clocks stand still, so a wait of the engine's own would never end.
  static WaitResult Heard(Run& run, uint64_t ticket) {
    WaitResult result = WaitResult::kBusy;
    Until([&] {
      return (result = run.engine.WaitFor(ticket, milliseconds(0))) != WaitResult::kBusy;
    });
    return result;
  }

  std::string folder_;
  std::unique_ptr<Run> a_;
  std::unique_ptr<Run> b_;
};

// A run that asks while a text is spoken is heard at the text's next
// sentence; the text then goes on from that sentence, losing and repeating
// nothing. Waiting, a run has no stream open.
TEST_F(EngineTurnsTest, AWaitingRunGetsInAtTheNextSentence) {
  const std::string text = "One two. Three four. Five six.";
  a_->audio.writes_block = true;
  const uint64_t reading = a_->engine.Speak(text);
  ASSERT_TRUE(UntilAHoldsTheTurn());
  const uint64_t tail = b_->engine.Speak("Hi.");
  ASSERT_TRUE(UntilWaiting(*b_));
  EXPECT_FALSE(b_->player.has_output());
  a_->audio.Unblock();
  ASSERT_TRUE(UntilWaiting(*a_));
  EXPECT_EQ(Heard(*b_, tail), WaitResult::kFinished);
  EXPECT_EQ(Heard(*a_, reading), WaitResult::kFinished);
  EXPECT_EQ(Total(a_->audio.Log(), "sound"), 10 * static_cast<int>(text.size()));
  EXPECT_EQ(a_->synthesizer.Pieces().back(), "Three four. Five six.");
  EXPECT_EQ(Total(b_->audio.Log(), "sound"), 30);
}

// A run that plays nothing for 3 s (it was stopped in the middle of a
// write) loses its turn; when it goes on, it drops what it still had
// queued and waits for a new turn, then speaks again from the clause that
// was being heard.
TEST_F(EngineTurnsTest, ARunStoppedWhileSpeakingLosesItsTurnAndThenGoesOn) {
  const std::string text = "One two, three four.";
  a_->audio.writes_block = true;
  const uint64_t reading = a_->engine.Speak(text);
  ASSERT_TRUE(UntilAHoldsTheTurn());
  const uint64_t tail = b_->engine.Speak("Hi.");
  ASSERT_TRUE(UntilWaiting(*b_));
  for (int second = 0; second < 3; ++second) {
    EXPECT_TRUE(b_->engine.waiting_for_turn());
    b_->clock.Advance(seconds(1));
    b_->engine.WaitFor(tail, milliseconds(0));
  }
  EXPECT_FALSE(b_->engine.waiting_for_turn());
  EXPECT_EQ(Heard(*b_, tail), WaitResult::kFinished);
  a_->audio.Unblock();
  EXPECT_EQ(Heard(*a_, reading), WaitResult::kFinished);
  const std::vector<std::string> log = a_->audio.Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "flush"), log.end());
  EXPECT_EQ(a_->synthesizer.Pieces().back(), text);
  EXPECT_GE(Total(log, "sound"), 10 * static_cast<int>(text.size()));
}

}  // namespace
}  // namespace voxira
