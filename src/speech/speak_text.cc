#include "speech/speak_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/program_name.h"

namespace voxira {

int32_t gEngineFailed = 0;

namespace {

constexpr int kPacingPauseMs = 10;
constexpr int kPollPauseMs = 100;
constexpr int kPollTimeoutMs = 100;

// Pauses 10 ms for every CR LF pair (left to right, without overlap) and once
// more when bytes follow the last pair or there is no pair at all. A pair
// cannot overlap another, so the pairs are simply counted, and the last one
// ends the text exactly when the text ends with CR LF.
void MakePacingPauses(std::string_view text, Desktop& desktop) {
  size_t pairs = 0;
  size_t i = 1;
#if defined(__SSE2__)
  // Sixteen places at a time: a CR at i - 1 with an LF at i.
  for (; i + 16 <= text.size(); i += 16) {
    const char* at = text.data() + i;
    const __m128i cr = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at - 1)),
                                      _mm_set1_epi8('\r'));
    const __m128i lf =
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), _mm_set1_epi8('\n'));
    // Pairs are few, so counting the bits one by one costs little.
    for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(cr, lf))); mask != 0;
         mask &= mask - 1) {
      ++pairs;
    }
  }
#endif
  for (; i < text.size(); ++i) {
    pairs += static_cast<size_t>((text[i - 1] == '\r') & (text[i] == '\n'));
  }
  const bool ends_with_pair =
      text.size() >= 2 && text[text.size() - 2] == '\r' && text[text.size() - 1] == '\n';
  const size_t pauses = pairs + (ends_with_pair ? 0 : 1);
  for (size_t n = 0; n < pauses; ++n) desktop.Pause(kPacingPauseMs);
}

// Polls until the engine answers that it has finished. Gives up on a voice
// whose polls keep failing once it has had time enough to speak the text,
// and on one that stays busy far longer than any voice could take.
void WaitForCompletion(Voice& voice, size_t length, Desktop& desktop) {
  const int64_t max_busy = MaxBusyPolls(length);
  const int64_t min_polls = MinPollsBeforeGivingUp(length);
  int64_t polls = 0;
  int failed_in_a_row = 0;
  int64_t busy = 0;
  for (;;) {
    desktop.Pause(kPollPauseMs);
    ++polls;
    bool finished = false;
    if (!voice.WaitUntilDone(kPollTimeoutMs, &finished)) {
      if (++failed_in_a_row >= kMaxFailedPolls && polls >= min_polls) return;
      continue;
    }
    failed_in_a_row = 0;
    if (finished) return;
    if (++busy >= max_busy) return;
  }
}

}  // namespace

int64_t MinPollsBeforeGivingUp(size_t length) { return 20 + 2 * static_cast<int64_t>(length); }

int64_t MaxBusyPolls(size_t length) { return 600 + 20 * static_cast<int64_t>(length); }

int32_t SpeakText(std::string_view text, VoiceFactory& voices, Desktop& desktop) {
  if (gEngineFailed != 0) return 0;

  std::unique_ptr<Voice> voice = voices.CreateVoice();
  if (!voice) {
    desktop.ShowMessageBox("Speech engine failed to initialize!", ErrorTitle(), kErrorBoxStyle);
    gEngineFailed = -1;
    return 0;
  }

  if (text.empty()) {
    desktop.Pause(kPacingPauseMs);
    return -1;
  }

  // A failed hand-over goes unnoticed on purpose: the wait below still ends.
  voice->Speak(text);
  MakePacingPauses(text, desktop);
  WaitForCompletion(*voice, text.size(), desktop);
  return -1;
}

}  // namespace voxira
