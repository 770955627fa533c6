#ifndef VOXIRA_TESTS_UNIT_LINUX_FAKE_SYNTHESIZER_H_
#define VOXIRA_TESTS_UNIT_LINUX_FAKE_SYNTHESIZER_H_

// A scripted synthesiser for the Linux engine's tests.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "speech/linux/synthesizer.h"

namespace voxira {

// A synthesiser that turns every byte into 10 samples of sound, reports the
// words (runs of bytes other than spaces), the clauses (ended by a comma or a
// full stop) and the sentences (after a full stop and a space) as espeak-ng
// does, and records the pieces it was given.
class FakeSynthesizer : public Synthesizer {
 public:
  void Synthesize(const char* text, size_t size, SampleSink& sink) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pieces_.emplace_back(text, size);
    }
    const std::vector<int16_t> samples(10, 1000);
    for (size_t i = 0; i < size; ++i) {
      if (i > 0 && (text[i - 1] == ',' || text[i - 1] == '.')) {
        sink.OnMark(TextMark::kClauseEnd, i + 1);
      }
      if (i == 0 || (i >= 2 && text[i - 2] == '.' && text[i - 1] == ' ')) {
        sink.OnMark(TextMark::kSentence, i + 1);
      }
      if (text[i] != ' ' && (i == 0 || text[i - 1] == ' ')) sink.OnMark(TextMark::kWord, i + 1);
      if (!sink.OnSamples(samples.data(), samples.size())) return;
    }
  }
  std::vector<std::string> Pieces() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pieces_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> pieces_;
};

}  // namespace voxira

#endif  // VOXIRA_TESTS_UNIT_LINUX_FAKE_SYNTHESIZER_H_
