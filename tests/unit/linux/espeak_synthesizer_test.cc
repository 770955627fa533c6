// The espeak-ng synthesiser against the installed library.

#include "speech/linux/espeak_synthesizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "speech/linux/quiet_stderr.h"

namespace voxira {
namespace {

// Keeps every sample a synthesis hands over.
class RecordingSink : public SampleSink {
 public:
  bool OnSamples(const int16_t* samples, size_t count) override {
    kept.insert(kept.end(), samples, samples + count);
    return true;
  }
  std::vector<int16_t> kept;
};

// Against the installed espeak-ng: a blank line is silence as long as what
// espeak-ng adds to a sentence's pause when a blank line follows (0.23 s
// after a full stop, 0.26 s after "?" or "!"), and a run of blank lines is
// no longer than one.
TEST(EspeakSynthesizerTest, ABlankLineGivesTheParagraphPauseOnce) {
  EspeakSynthesizer synthesizer;
  ASSERT_TRUE(synthesizer.Start());
  const auto synthesize = [&synthesizer](const std::string& text) {
    RecordingSink sink;
    synthesizer.Synthesize(text.c_str(), text.size(), sink);
    return sink.kept;
  };
  const double rate = synthesizer.sample_rate();
  const std::vector<int16_t> pause = synthesize("\r\n\r\n");
  EXPECT_GE(static_cast<double>(pause.size()), 0.2 * rate);
  EXPECT_LE(static_cast<double>(pause.size()), 0.3 * rate);
  EXPECT_TRUE(std::all_of(pause.begin(), pause.end(), [](int16_t v) { return v == 0; }));
  EXPECT_TRUE(synthesize("\r\n").empty());
  const std::vector<int16_t> sentence = synthesize("\r\nHello.");
  EXPECT_TRUE(std::any_of(sentence.begin(), sentence.end(), [](int16_t v) { return v != 0; }));
  EXPECT_EQ(synthesize(" \r\n\r\n").size(), pause.size());
}

}  // namespace
}  // namespace voxira
