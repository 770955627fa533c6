// espeak-ng in its synchronous mode, its samples handed to a sink as they are
// made, and the pause that a blank line between paragraphs stands for.

#include "speech/linux/espeak_synthesizer.h"

#include <cstdint>
#include <vector>

#include "speech/linux/espeak_library.h"
#include "speech/linux/text_pieces.h"
#include "speech/linux/thread_footprint.h"
#include "speech/linux/voice_language.h"

namespace voxira {

namespace {

// Length of the sample buffers handed to the sink: short enough that a stop
// takes effect quickly, long enough that writes stay cheap.
constexpr int kBufferMs = 200;

// What a blank line adds to the pause at a sentence end. Read in one go, a
// blank line after a sentence makes espeak-ng lengthen that sentence's pause
// from about 0.30 to 0.53 s at its default rate: by 226 ms after a full
// stop, 264 ms after "?" or "!". Read chunk by chunk, the blank line comes
// as a text of its own that espeak-ng makes no sound for.
constexpr int kParagraphPauseMs = 240;

// The library passes the user data of the synthesis with every event, so the
// sink needs no global of its own. The events of a call are those reached
// within its samples.
int OnSynth(short* samples, int count, espeak_EVENT* events) {
  if (events == nullptr) return 0;
  SampleSink* sink = static_cast<SampleSink*>(events->user_data);
  if (sink == nullptr) return 1;
  for (const espeak_EVENT* event = events; event->type != espeakEVENT_LIST_TERMINATED; ++event) {
    if (event->text_position <= 0) continue;
    const size_t character = static_cast<size_t>(event->text_position);
    if (event->type == espeakEVENT_WORD) sink->OnMark(TextMark::kWord, character);
    // espeak-ng ends a buffer at every clause end, so a sentence's event
    // comes with the buffer that begins it.
    if (event->type == espeakEVENT_SENTENCE) sink->OnMark(TextMark::kSentence, character);
    if (event->type == espeakEVENT_END) sink->OnMark(TextMark::kClauseEnd, character);
  }
  // Nothing to hand on: no samples marks the end of the synthesis, and a
  // count of zero is an empty buffer within it.
  if (samples == nullptr || count <= 0) return 0;
  return sink->OnSamples(samples, static_cast<size_t>(count)) ? 0 : 1;
}

}  // namespace

bool EspeakSynthesizer::Start(const std::function<void(int sample_rate)>& rate_known) {
  // The library's start aborts the process when its own thread cannot be
  // started (under a tight ulimit -v): the start fails here instead.
  if (!ThreadCanStart()) return false;
  library_ = Espeak();
  if (library_ == nullptr) return false;
  const EspeakLibrary& lib = *library_;
  lib.initialize_path(nullptr);
  espeak_ng_ERROR_CONTEXT context = nullptr;
  const espeak_ng_STATUS status = lib.initialize(&context);
  lib.clear_error_context(&context);
  if (status != ENS_OK) return false;
  // The rate is that of the phoneme data just loaded; every voice plays at
  // it.
  sample_rate_ = lib.get_sample_rate();
  if (sample_rate_ <= 0) return false;
  // The output's start opens and closes a stream of the library's own on the
  // sound server, though its synchronous mode never plays one: done before
  // the caller's stream opens, the two connections do not need descriptors
  // and address space at the same time.
  if (lib.initialize_output(ENOUTPUT_MODE_SYNCHRONOUS, kBufferMs, nullptr) != ENS_OK) {
    return false;
  }
  if (rate_known) rate_known(sample_rate_);
  // The list of voices to choose from is there only once the library runs.
  if (lib.set_voice_by_name(VoiceForUserLanguage().c_str()) != ENS_OK &&
      lib.set_voice_by_name(kFallbackVoice) != ENS_OK) {
    return false;
  }
  lib.set_synth_callback(&OnSynth);
  return true;
}

void EspeakSynthesizer::Synthesize(const char* text, size_t size, SampleSink& sink) {
  if (IsParagraphBreak(std::string_view(text, size))) {
    if (after_paragraph_break_) return;
    after_paragraph_break_ = true;
    // Silence only: the player holds it back with the sentence's own pause.
    const std::vector<int16_t> pause(static_cast<size_t>(sample_rate_ * kParagraphPauseMs / 1000));
    sink.OnSamples(pause.data(), pause.size());
    return;
  }
  after_paragraph_break_ = false;
  // Bytes as they stand: UTF-8 when they are valid UTF-8, else 8-bit. The
  // sentence pause at the end is asked for so that the player can hold it
  // back and play it only when another text follows. Whether the sink broke
  // or stopped the synthesis, the sink itself tells.
  if (library_ == nullptr) return;
  library_->synthesize(text, size + 1, 0, POS_CHARACTER, 0, espeakCHARS_AUTO | espeakENDPAUSE,
                       nullptr, &sink);
}

}  // namespace voxira
