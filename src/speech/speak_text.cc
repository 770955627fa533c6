#include "speech/speak_text.h"

#include <cstddef>
#include <cstdint>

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
// The most one pass of the completion wait counts towards the busy limit. A
// pass takes a pause and a poll, some 200 ms; one that seems to take longer
// spans a time in which the program was stopped (Ctrl-Z, a suspended
// machine), and the voice could not speak then either.
constexpr int64_t kLongestCountedPassMs = 1000;

// The number of CR LF pairs in |text|. Pairs cannot overlap, so each one is
// a CR with an LF right after it, and counting those finds them all, left to
// right, as the pacing takes them.
size_t CountLineBreaks(std::string_view text) {
  const char* const bytes = text.data();
  const size_t size = text.size();
  size_t pairs = 0;
#if defined(__SSE2__)
  if (size >= 17) {
    // Sixteen LFs at a time, each compared with the byte before it: a byte of
    // |hits| is all ones where a pair ends. The byte counters of |counts|
    // take at most 255 hits before they are added up, so they cannot wrap.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    auto hits_at = [&](size_t at) {
      const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at - 1));
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
      return _mm_and_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(here, lf));
    };
    __m128i total = _mm_setzero_si128();
    __m128i counts = _mm_setzero_si128();
    int counted = 0;
    size_t at = 1;  // a pair cannot end at the first byte
    for (; size - at >= 16; at += 16) {
      counts = _mm_sub_epi8(counts, hits_at(at));
      if (++counted == 255) {
        total = _mm_add_epi64(total, _mm_sad_epu8(counts, _mm_setzero_si128()));
        counts = _mm_setzero_si128();
        counted = 0;
      }
    }
    if (at != size) {
      // The last sixteen bytes, less those already looked at.
      const size_t last = size - 16;
      const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
      const __m128i fresh = _mm_cmpgt_epi8(index, _mm_set1_epi8(static_cast<char>(at - last - 1)));
      counts = _mm_sub_epi8(counts, _mm_and_si128(hits_at(last), fresh));
    }
    total = _mm_add_epi64(total, _mm_sad_epu8(counts, _mm_setzero_si128()));
    uint64_t halves[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), total);
    return static_cast<size_t>(halves[0] + halves[1]);
  }
#endif
  for (size_t at = 1; at < size; ++at) {
    pairs += static_cast<size_t>((bytes[at - 1] == '\r') & (bytes[at] == '\n'));
  }
  return pairs;
}

// Pauses 10 ms for every CR LF pair (left to right, without overlap) and once
// more when bytes follow the last pair or there is no pair at all.
void MakePacingPauses(std::string_view text, Desktop& desktop) {
  if (text.empty()) return;
  const bool ends_with_pair =
      text.size() >= 2 && text[text.size() - 2] == '\r' && text[text.size() - 1] == '\n';
  const size_t pauses = CountLineBreaks(text) + (ends_with_pair ? 0 : 1);
  for (size_t i = 0; i < pauses; ++i) desktop.Pause(kPacingPauseMs);
}

// How a completion wait ended.
enum class WaitOutcome {
  kFinished,    // the engine answered that it has finished
  kGaveUp,      // it could not tell, and the text has had time enough
  kEngineLost,  // the engine has failed for good, or is hung
};

// Polls until the engine answers that it has finished. Gives up on a voice
// whose polls keep failing once it has had time enough to speak the text,
// and on one that stays busy past the busy limit, which counts as the
// engine lost. A voice whose engine says it is gone ends the wait at once.
WaitOutcome WaitForCompletion(Voice& voice, size_t length, Desktop& desktop) {
  const int64_t busy_limit_ms = BusyLimitMs(length) + voice.OwnWaitAllowanceMs();
  const int64_t min_polls = MinPollsBeforeGivingUp(length);
  int64_t polls = 0;
  int failed_in_a_row = 0;
  int64_t waited_ms = 0;
  int64_t last = desktop.Milliseconds();
  for (;;) {
    desktop.Pause(kPollPauseMs);
    ++polls;
    bool finished = false;
    const bool answered = voice.WaitUntilDone(kPollTimeoutMs, &finished);
    const int64_t now = desktop.Milliseconds();
    const int64_t pass = now - last;
    // The time a text waits for its turn behind other programs is no sign
    // of a hung engine.
    if (!voice.WaitsForItsTurn()) {
      waited_ms += pass < 0 ? 0 : pass > kLongestCountedPassMs ? kLongestCountedPassMs : pass;
    }
    last = now;
    if (!answered) {
      if (voice.EngineLost()) return WaitOutcome::kEngineLost;
      if (++failed_in_a_row >= kMaxFailedPolls && polls >= min_polls) return WaitOutcome::kGaveUp;
      continue;
    }
    failed_in_a_row = 0;
    if (finished) return WaitOutcome::kFinished;
    if (waited_ms >= busy_limit_ms) return WaitOutcome::kEngineLost;
  }
}

// Latches the engine as failed and tells the user, once for the run.
int32_t FailEngine(Desktop& desktop) {
  desktop.ShowMessageBox("Speech engine failed to initialize!", ErrorTitle(), kErrorBoxStyle);
  gEngineFailed = -1;
  return 0;
}

}  // namespace

int64_t MinPollsBeforeGivingUp(size_t length) { return 20 + 2 * static_cast<int64_t>(length); }

int64_t BusyLimitMs(size_t length) { return 30000 + 250 * static_cast<int64_t>(length); }

int32_t SpeakText(std::string_view text, VoiceFactory& voices, Desktop& desktop) {
  if (gEngineFailed != 0) return 0;

  std::unique_ptr<Voice> voice = voices.CreateVoice();
  if (!voice) return FailEngine(desktop);

  if (text.empty()) {
    desktop.Pause(kPacingPauseMs);
    return -1;
  }

  // A failed hand-over goes unnoticed on purpose: the wait below still ends.
  voice->Speak(text);
  MakePacingPauses(text, desktop);
  if (WaitForCompletion(*voice, text.size(), desktop) == WaitOutcome::kEngineLost) {
    // The text was not heard, and no later voice of this engine would do
    // better. Release the voice first, as every other exit does before the
    // box.
    voice.reset();
    return FailEngine(desktop);
  }
  return -1;
}

}  // namespace voxira
