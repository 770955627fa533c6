#ifndef VOXIRA_SRC_SPEECH_LINUX_LANGUAGE_SYNTHESIZER_H_
#define VOXIRA_SRC_SPEECH_LINUX_LANGUAGE_SYNTHESIZER_H_

// The synthesiser that speaks the user's language: flite or espeak-ng.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "speech/linux/espeak_synthesizer.h"
#include "speech/linux/flite_synthesizer.h"
#include "speech/linux/synthesizer.h"

namespace voxira {

class StderrSwitch;

// Turns 22 050 Hz samples into 16 000 Hz ones as they come, by linear
// interpolation, so that espeak-ng can speak into a stream opened for
// flite. Silence stays exact silence.
class Resampler {
 public:
  Resampler(int from_rate, int to_rate)
      : step_(static_cast<double>(from_rate) / static_cast<double>(to_rate)) {}

  // Appends to |out| the samples that |count| more input samples give.
  void Take(const int16_t* samples, size_t count, std::vector<int16_t>* out);

 private:
  const double step_;
  // The position of the next output sample, counted from the last input
  // sample of the previous call, which is kept.
  double position_ = 1.0;
  int16_t previous_ = 0;
};

// The synthesiser of the user's language. In English, and where the locale
// names no language, that is flite's voice when flite is installed, with
// the text folded to what it reads (FoldToAscii) and the clock's dates and
// times said as words (SayClock); a text that holds another script goes to
// espeak-ng, which can read it, and is resampled to flite's rate. Without
// flite, and in every other language, it is espeak-ng, in English with the
// clock said as words too.
class LanguageSynthesizer : public Synthesizer {
 public:
  // |stderr_switch| keeps espeak-ng's own lines off stderr when it starts
  // late, for a text in another script; it must outlive the synthesiser.
  explicit LanguageSynthesizer(StderrSwitch& stderr_switch) : stderr_switch_(stderr_switch) {}

  // Starts the voice. |rate_known|, when given, is called with the sample
  // rate as soon as it is known, so that the caller can open its audio
  // stream on another thread meanwhile. False when no voice can be started.
  bool Start(const std::function<void(int sample_rate)>& rate_known = nullptr);

  int sample_rate() const { return flite_running_ ? flite_.sample_rate() : espeak_.sample_rate(); }

  // True when flite speaks English.
  bool uses_flite() const { return flite_running_; }

  // True when Start will try flite first: the user's language is English.
  bool TriesFlite() const;

  void Synthesize(const char* text, size_t size, SampleSink& sink) override;

  void WarmUp() override {
    if (flite_running_) flite_.WarmUp();
  }

 private:
  // Speaks |text| through espeak-ng while flite is the voice, starting it
  // the first time.
  void SpeakOtherScript(const char* text, size_t size, SampleSink& sink);

  StderrSwitch& stderr_switch_;
  bool english_ = false;
  bool flite_running_ = false;
  // While flite is the voice: whether espeak-ng has been tried, and runs.
  bool espeak_tried_ = false;
  bool espeak_running_ = false;
  FliteSynthesizer flite_;
  EspeakSynthesizer espeak_;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_LANGUAGE_SYNTHESIZER_H_
