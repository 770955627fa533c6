#ifndef VOXIRA_SRC_SPEECH_LINUX_SYNTHESIZER_H_
#define VOXIRA_SRC_SPEECH_LINUX_SYNTHESIZER_H_

// The synthesiser interface that the engine drives, and the sink that takes
// its samples and the places it reports in the text.

#include <cstddef>
#include <cstdint>

namespace voxira {

// A place in the text that a synthesis reports as it reaches it.
enum class TextMark {
  kWord,       // a word begins
  kSentence,   // a sentence begins
  kClauseEnd,  // a clause or a sentence has ended
};

// Receives the samples of a synthesis as they are made.
class SampleSink {
 public:
  virtual ~SampleSink() = default;

  // Takes |count| samples; returns false to stop the synthesis.
  virtual bool OnSamples(const int16_t* samples, size_t count) = 0;

  // The synthesis has reached |mark| at |character| of its text (1 for the
  // first, counted as CharacterOffsets does), within the samples that the
  // next OnSamples call brings or before them. A kSentence mark comes right
  // before its sentence's first samples: none of the sentence before it is
  // in the next call, so that a speaker can stop there and synthesise the
  // rest later from that character on.
  virtual void OnMark(TextMark mark, size_t character) {
    static_cast<void>(mark);
    static_cast<void>(character);
  }
};

// Turns text into samples, on the calling thread.
class Synthesizer {
 public:
  virtual ~Synthesizer() = default;

  // Synthesises the NUL-terminated |text| of |size| bytes (NUL not counted)
  // and hands the samples to |sink| as they are made, until the sink stops
  // it. A text the synthesiser cannot take gives no samples, or fewer.
  virtual void Synthesize(const char* text, size_t size, SampleSink& sink) = 0;

  // Called once, after a successful start, before the first text: a
  // synthesiser whose first synthesis is slow (its data paged in, its tables
  // filled) may make a short one here, so that the first text sounds soon.
  virtual void WarmUp() {}
};

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_SYNTHESIZER_H_
