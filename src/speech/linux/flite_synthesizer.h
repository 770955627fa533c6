#ifndef VOXIRA_SRC_SPEECH_LINUX_FLITE_SYNTHESIZER_H_
#define VOXIRA_SRC_SPEECH_LINUX_FLITE_SYNTHESIZER_H_

// flite's English voice behind the synthesiser interface, and the
// utterances it is given a text in.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "speech/linux/synthesizer.h"

namespace voxira {

// One utterance of a text for flite: the bytes [begin, end) of the text.
// flite analyses a whole utterance before its first sample, so an
// utterance is a sentence, as flite itself breaks a file into sentences, or
// a clause of a long one.
struct Utterance {
  size_t begin;
  size_t end;
  // The utterance ends its sentence: after it comes flite's full pause, not
  // the short one of a clause.
  bool ends_sentence;
};

// Where flite would begin a new utterance in |text|, with a long sentence
// cut at its clauses so that none is longer than |longest_words| words.
// When |short_first| holds, the first utterance is cut at the first clause
// end (or, without one, after a few words) so that the text starts to sound
// soon. Blanks alone between utterances belong to the one before.
std::vector<Utterance> SplitUtterances(std::string_view text, size_t longest_words,
                                       bool short_first);

// flite's clearest US English voice, cmu_us_rms, loaded at run time by the
// name of its shared library, so that a system without flite runs as
// before. It reads ASCII only: the caller folds a text first
// (FoldToAscii). Like espeak-ng it keeps global state: the process has one
// of these and uses it from one thread only, the one that started it.
class FliteSynthesizer : public Synthesizer {
 public:
  FliteSynthesizer();
  ~FliteSynthesizer() override;
  FliteSynthesizer(const FliteSynthesizer&) = delete;
  FliteSynthesizer& operator=(const FliteSynthesizer&) = delete;

  // Loads the library. False, quietly, when it or a function of it is not
  // there; nothing of it stays loaded then. Takes a millisecond or two.
  bool Load();

  // After Load: starts flite and its voice. False when the voice cannot be
  // made.
  bool Start();

  // Samples a second of what Synthesize makes: the voice's.
  int sample_rate() const { return kSampleRate; }

  // Speaks |text| one utterance after another, reporting each word, the
  // start of each sentence and the end of each clause. A text of nothing but
  // blanks and line ends gives the pause by which a blank line lengthens the
  // one at a sentence end, once however many such texts follow one another.
  void Synthesize(const char* text, size_t size, SampleSink& sink) override;

  // Analyses a word and stops at its first samples: the first analysis of
  // a process takes twice as long as later ones.
  void WarmUp() override;

  static constexpr int kSampleRate = 16000;

 private:
  struct Library;
  class Stream;

  // Makes the model that the first utterance of a run is made with.
  static void MakeQuickModel(Library& lib);

  std::unique_ptr<Library> library_;
  bool after_paragraph_break_ = false;
  bool spoken_ = false;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_FLITE_SYNTHESIZER_H_
