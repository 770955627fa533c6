#ifndef VOXIRA_SRC_SPEECH_LINUX_ESPEAK_SYNTHESIZER_H_
#define VOXIRA_SRC_SPEECH_LINUX_ESPEAK_SYNTHESIZER_H_

// The synthesiser on espeak-ng.

#include <cstddef>
#include <functional>

#include "speech/linux/synthesizer.h"

namespace voxira {

struct EspeakLibrary;

// The espeak-ng library in its synchronous mode: a synthesis hands each
// buffer of samples to a sink on the calling thread. The library keeps
// global state and is not thread-safe, so the process has one of these and
// calls it from one thread only.
class EspeakSynthesizer : public Synthesizer {
 public:
  // Starts the library with the voice of the user's language, or English
  // when that voice cannot be loaded. False when its data or every voice is
  // missing; it then prints its own "error:" lines, which the caller may
  // silence. |rate_known|, when given, is called with the sample rate as
  // soon as the library knows it, before the voice is loaded, so that the
  // caller can open its audio stream on another thread meanwhile.
  bool Start(const std::function<void(int sample_rate)>& rate_known = nullptr);

  // Samples a second of what Synthesize makes. 0 before a successful Start.
  int sample_rate() const { return sample_rate_; }

  // Ends |text| with the pause that ends a sentence. A text of nothing but
  // blanks and line ends is the blank line between two paragraphs: it gives
  // the silence by which espeak-ng lengthens the pause before a paragraph,
  // once however many such texts follow one another.
  void Synthesize(const char* text, size_t size, SampleSink& sink) override;

 private:
  // The library's functions, once Start has loaded it.
  const EspeakLibrary* library_ = nullptr;
  int sample_rate_ = 0;
  bool after_paragraph_break_ = false;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_ESPEAK_SYNTHESIZER_H_
