#ifndef VOXIRA_TESTS_UNIT_LINUX_ENGINE_FIXTURE_H_
#define VOXIRA_TESTS_UNIT_LINUX_ENGINE_FIXTURE_H_

// An engine on a fake synthesiser, audio output and clock, for the tests of
// the engine and of the voice on it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "speech/linux/player.h"
#include "speech/linux/speech_engine.h"
#include "speech/linux/time_bounds.h"
#include "unit/linux/fake_audio.h"
#include "unit/linux/fake_clock.h"
#include "unit/linux/fake_synthesizer.h"

namespace voxira {

class EngineFixture : public ::testing::Test {
 protected:
  EngineFixture()
      : player(audio.Opener(), clock, TimeBounds()),
        engine(synthesizer, player, clock, TimeBounds()) {}

  void Start() {
    ASSERT_EQ(engine.Start([this] { return player.Open(1000); }), StartResult::kRunning);
  }
  WaitResult WaitLong(uint64_t ticket) { return engine.WaitFor(ticket, std::chrono::seconds(10)); }

  FakeClock clock;
  FakeAudio audio;
  FakeSynthesizer synthesizer;
  Player player;
  SpeechEngine engine;
};

}  // namespace voxira

#endif  // VOXIRA_TESTS_UNIT_LINUX_ENGINE_FIXTURE_H_
