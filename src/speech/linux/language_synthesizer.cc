// Chooses flite or espeak-ng for the user's language, and resamples
// espeak-ng's sound for a stream opened for flite.

#include "speech/linux/language_synthesizer.h"

#include <string_view>

#include "speech/linux/character_offsets.h"
#include "speech/linux/english_text.h"
#include "speech/linux/quiet_stderr.h"
#include "speech/linux/voice_language.h"

namespace voxira {

namespace {

// Hands the samples of a synthesis of a prepared text on, with the places
// it reports turned into the characters of the text it was made from.
class PreparedSink : public SampleSink {
 public:
  PreparedSink(SampleSink& sink, std::string_view original, const PreparedText& prepared)
      : sink_(sink), prepared_(prepared), offsets_(prepared.text), numbers_(original) {}

  bool OnSamples(const int16_t* samples, size_t count) override {
    return sink_.OnSamples(samples, count);
  }

  void OnMark(TextMark mark, size_t character) override {
    const size_t byte = prepared_.SourceOf(offsets_.ByteOffset(character));
    sink_.OnMark(mark, numbers_.CharacterAt(byte));
  }

 private:
  SampleSink& sink_;
  const PreparedText& prepared_;
  CharacterOffsets offsets_;
  CharacterNumbers numbers_;
};

// Hands espeak-ng's samples on at flite's rate.
class ResamplingSink : public SampleSink {
 public:
  ResamplingSink(SampleSink& sink, int from_rate, int to_rate)
      : sink_(sink), resampler_(from_rate, to_rate) {}

  bool OnSamples(const int16_t* samples, size_t count) override {
    buffer_.clear();
    resampler_.Take(samples, count, &buffer_);
    return buffer_.empty() || sink_.OnSamples(buffer_.data(), buffer_.size());
  }

  void OnMark(TextMark mark, size_t character) override { sink_.OnMark(mark, character); }

 private:
  SampleSink& sink_;
  Resampler resampler_;
  std::vector<int16_t> buffer_;
};

}  // namespace

void Resampler::Take(const int16_t* samples, size_t count, std::vector<int16_t>* out) {
  // Input sample k of this call stands at position k + 1; the previous
  // call's last one at 0.
  const double end = static_cast<double>(count);
  while (position_ <= end) {
    const size_t left = static_cast<size_t>(position_);
    const double weight = position_ - static_cast<double>(left);
    const double a = left == 0 ? previous_ : samples[left - 1];
    const double b = left < count ? samples[left] : a;
    if (left == count && weight > 0) break;  // needs a sample still to come
    out->push_back(static_cast<int16_t>(a + (b - a) * weight));
    position_ += step_;
  }
  if (count > 0) {
    previous_ = samples[count - 1];
    position_ -= end;
  }
}

bool LanguageSynthesizer::TriesFlite() const { return UserLanguageIsEnglish(); }

bool LanguageSynthesizer::Start(const std::function<void(int sample_rate)>& rate_known) {
  english_ = UserLanguageIsEnglish();
  // Loading flite's library tells at once whether it is there; its rate is
  // the voice's, known before the voice is made.
  if (english_ && flite_.Load()) {
    if (rate_known) rate_known(flite_.sample_rate());
    // The stream is being opened for flite's rate by now: no going back to
    // espeak-ng's. The voice is made by the library that just loaded, so
    // this practically never fails.
    flite_running_ = flite_.Start();
    return flite_running_;
  }
  return espeak_.Start(rate_known);
}

void LanguageSynthesizer::Synthesize(const char* text, size_t size, SampleSink& sink) {
  const std::string_view original(text, size);
  if (!english_) {
    espeak_.Synthesize(text, size, sink);
    return;
  }
  if (flite_running_ && HoldsOtherScript(original)) {
    SpeakOtherScript(text, size, sink);
    return;
  }
  PreparedText prepared = SayClock(original);
  if (flite_running_) prepared = Chain(prepared, FoldToAscii(prepared.text));
  PreparedSink prepared_sink(sink, original, prepared);
  if (flite_running_) {
    flite_.Synthesize(prepared.text.c_str(), prepared.text.size(), prepared_sink);
  } else {
    espeak_.Synthesize(prepared.text.c_str(), prepared.text.size(), prepared_sink);
  }
}

void LanguageSynthesizer::SpeakOtherScript(const char* text, size_t size, SampleSink& sink) {
  if (!espeak_tried_) {
    espeak_tried_ = true;
    // espeak-ng prints its own error lines when its data is missing.
    QuietStderr quiet(stderr_switch_);
    espeak_running_ = espeak_.Start();
  }
  if (!espeak_running_) return;
  ResamplingSink resampling(sink, espeak_.sample_rate(), flite_.sample_rate());
  espeak_.Synthesize(text, size, resampling);
}

}  // namespace voxira
