#ifndef VOXIRA_SRC_SPEECH_SYNTHESIZER_POSIX_H_
#define VOXIRA_SRC_SPEECH_SYNTHESIZER_POSIX_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace voxira {

// Receives the samples of a synthesis as they are made.
class SampleSink {
 public:
  virtual ~SampleSink() = default;

  // Takes |count| samples; returns false to stop the synthesis.
  virtual bool OnSamples(const int16_t* samples, size_t count) = 0;
};

// Turns text into samples, on the calling thread.
class Synthesizer {
 public:
  virtual ~Synthesizer() = default;

  // Synthesises the NUL-terminated |text| of |size| bytes (NUL not counted)
  // and hands the samples to |sink| as they are made, until the sink stops
  // it. A text the synthesiser cannot take gives no samples, or fewer.
  virtual void Synthesize(const char* text, size_t size, SampleSink& sink) = 0;
};

// Length of the next piece of |text| to hand to the synthesiser, at most
// |max_bytes|: the whole text when it fits, else cut after the last sentence
// end (".", "!" or "?" and a blank), else after the last blank, else before a
// UTF-8 sequence, so that a piece ends where a pause would be natural.
// Always at least one byte of a non-empty text.
size_t NextPieceLength(std::string_view text, size_t max_bytes);

// True when |text| holds nothing but blanks and line ends, at least one of
// them: what the reader hands over for a blank line between paragraphs.
bool IsParagraphBreak(std::string_view text);

// Replaces |*piece| by |bytes| with every NUL byte turned into a space, so
// that a NUL in the text cannot cut off the rest.
void CopyPiece(std::string_view bytes, std::string* piece);

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_SYNTHESIZER_POSIX_H_
