#include "speech/espeak_synthesizer_posix.h"

#include <espeak-ng/espeak_ng.h>

#include "speech/voice_language_posix.h"

namespace voxira {

namespace {

// Length of the sample buffers handed to the sink: short enough that a stop
// takes effect quickly, long enough that writes stay cheap.
constexpr int kBufferMs = 50;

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
    if (event->type == espeakEVENT_SENTENCE) sink->OnMark(TextMark::kSentence, character);
    if (event->type == espeakEVENT_END) sink->OnMark(TextMark::kClauseEnd, character);
  }
  // Nothing to hand on: no samples marks the end of the synthesis, and a
  // count of zero is an empty buffer within it.
  if (samples == nullptr || count <= 0) return 0;
  return sink->OnSamples(samples, static_cast<size_t>(count)) ? 0 : 1;
}

}  // namespace

bool EspeakSynthesizer::Start() {
  espeak_ng_InitializePath(nullptr);
  espeak_ng_ERROR_CONTEXT context = nullptr;
  const espeak_ng_STATUS status = espeak_ng_Initialize(&context);
  espeak_ng_ClearErrorContext(&context);
  if (status != ENS_OK) return false;
  if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, kBufferMs, nullptr) != ENS_OK) {
    return false;
  }
  // The list of voices to choose from is there only once the library runs.
  if (espeak_ng_SetVoiceByName(VoiceForUserLanguage().c_str()) != ENS_OK &&
      espeak_ng_SetVoiceByName(kFallbackVoice) != ENS_OK) {
    return false;
  }
  espeak_SetSynthCallback(&OnSynth);
  sample_rate_ = espeak_ng_GetSampleRate();
  return sample_rate_ > 0;
}

void EspeakSynthesizer::Synthesize(const char* text, size_t size, SampleSink& sink) {
  // Bytes as they stand: UTF-8 when they are valid UTF-8, else 8-bit. The
  // sentence pause at the end is asked for so that the player can hold it
  // back and play it only when another text follows. Whether the sink broke
  // or stopped the synthesis, the sink itself tells.
  espeak_ng_Synthesize(text, size + 1, 0, POS_CHARACTER, 0, espeakCHARS_AUTO | espeakENDPAUSE,
                       nullptr, &sink);
}

}  // namespace voxira
