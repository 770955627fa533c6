// A voice on an engine that takes no more texts.

#include "speech/linux/voice.h"

#include <gtest/gtest.h>

#include "speech/linux/speech_engine.h"
#include "unit/linux/engine_fixture.h"

namespace voxira {
namespace {

class VoiceTest : public EngineFixture {};

// A voice on an engine that takes no more texts: the text is refused, and
// the wait for it fails at once instead of answering "busy" or "finished".
TEST_F(VoiceTest, AVoiceOnAFailedEngineRefusesItsTextAndItsWaitFails) {
  ASSERT_EQ(engine.Start([] { return false; }), StartResult::kFailed);
  EspeakVoice voice(engine);
  EXPECT_FALSE(voice.Speak("Hello.", TextEncoding::kAnsi));
  bool finished = false;
  EXPECT_FALSE(voice.WaitUntilDone(100, &finished));
  EXPECT_FALSE(finished);
  EXPECT_TRUE(voice.EngineLost());
  EXPECT_TRUE(synthesizer.Pieces().empty());
}

// The same once the output has gone for good after a text was heard.
TEST_F(VoiceTest, AVoiceRefusesTextsOnceTheOutputIsGoneForGood) {
  Start();
  EspeakVoice voice(engine);
  ASSERT_TRUE(voice.Speak("Hello.", TextEncoding::kAnsi));
  bool finished = false;
  ASSERT_TRUE(voice.WaitUntilDone(10000, &finished));
  ASSERT_TRUE(finished);
  audio.failed_opens_left = -1;
  audio.writes_before_break = 0;
  ASSERT_TRUE(voice.Speak("Broken.", TextEncoding::kAnsi));
  finished = false;
  while (voice.WaitUntilDone(10000, &finished) && !finished) {
  }
  EXPECT_FALSE(finished);
  EXPECT_TRUE(voice.EngineLost());
  EXPECT_FALSE(voice.Speak("Later.", TextEncoding::kAnsi));
  EXPECT_FALSE(voice.WaitUntilDone(100, &finished));
  EXPECT_FALSE(finished);
}

}  // namespace
}  // namespace voxira
