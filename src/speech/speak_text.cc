#include "speech/speak_text.h"

#include <cstring>

#include "common/program_name.h"

namespace voxira {

int32_t gEngineFailed = 0;

namespace {

constexpr int kPacingPauseMs = 10;
constexpr int kPollPauseMs = 100;
constexpr int kPollTimeoutMs = 100;

// Pauses 10 ms for every CR LF pair (left to right, without overlap) and once
// more when bytes follow the last pair or there is no pair at all.
void MakePacingPauses(std::string_view text, Desktop& desktop) {
  const char* from = text.data();
  const char* const end = from + text.size();
  while (const void* cr = std::memchr(from, '\r', static_cast<size_t>(end - from))) {
    const char* at = static_cast<const char*>(cr);
    if (at + 1 == end) break;
    if (at[1] == '\n') {
      desktop.Pause(kPacingPauseMs);
      from = at + 2;
    } else {
      from = at + 1;
    }
    if (from == end) return;
  }
  if (from < end) desktop.Pause(kPacingPauseMs);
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
