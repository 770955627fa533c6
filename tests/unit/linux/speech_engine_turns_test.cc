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
    a_.reset();
    b_.reset();
    std::system(("rm -rf " + folder_).c_str());
  }

  static void UntilWaiting(Run& run) {
    while (!run.engine.waiting_for_turn()) std::this_thread::sleep_for(milliseconds(1));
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
  while (a_->synthesizer.Pieces().empty()) std::this_thread::yield();
  const uint64_t tail = b_->engine.Speak("Hi.");
  UntilWaiting(*b_);
  EXPECT_FALSE(b_->player.has_output());
  a_->audio.Unblock();
  UntilWaiting(*a_);
  EXPECT_EQ(b_->engine.WaitFor(tail, seconds(10)), WaitResult::kFinished);
  EXPECT_EQ(a_->engine.WaitFor(reading, seconds(10)), WaitResult::kFinished);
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
  while (a_->synthesizer.Pieces().empty()) std::this_thread::yield();
  const uint64_t tail = b_->engine.Speak("Hi.");
  UntilWaiting(*b_);
  for (int second = 0; second < 3; ++second) {
    EXPECT_TRUE(b_->engine.waiting_for_turn());
    b_->clock.Advance(seconds(1));
    b_->engine.WaitFor(tail, milliseconds(0));
  }
  EXPECT_FALSE(b_->engine.waiting_for_turn());
  EXPECT_EQ(b_->engine.WaitFor(tail, seconds(10)), WaitResult::kFinished);
  a_->audio.Unblock();
  EXPECT_EQ(a_->engine.WaitFor(reading, seconds(10)), WaitResult::kFinished);
  const std::vector<std::string> log = a_->audio.Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "flush"), log.end());
  EXPECT_EQ(a_->synthesizer.Pieces().back(), text);
  EXPECT_GE(Total(log, "sound"), 10 * static_cast<int>(text.size()));
}

}  // namespace
}  // namespace voxira
