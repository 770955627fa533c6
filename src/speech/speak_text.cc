#include "speech/speak_text.h"

#include <cstring>

#include "front/program_name.h"

namespace voxira {

int32_t gEngineFailed = 0;

namespace {

constexpr int kPacingPauseMs = 10;
constexpr int kPollPauseMs = 100;
constexpr double kPollTimeoutMs = 100.0;

// Pauses 10 ms for every CR LF pair (left to right, without overlap) and once
// more when bytes follow the last pair or there is no pair at all.
void MakePacingPauses(const std::string& text, Desktop& desktop) {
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

// Polls until the engine answers that it has finished, giving up after too
// many failed polls in a row or too many busy answers.
void WaitForCompletion(Voice& voice, size_t length, Desktop& desktop) {
  const int64_t max_busy = MaxBusyPolls(length);
  int failed_in_a_row = 0;
  int64_t busy = 0;
  for (;;) {
    desktop.Pause(kPollPauseMs);
    double answer = 0;
    if (!voice.WaitUntilDone(kPollTimeoutMs, &answer)) {
      if (++failed_in_a_row >= kMaxFailedPolls) return;
      continue;
    }
    failed_in_a_row = 0;
    if (answer != 0) return;
    if (++busy >= max_busy) return;
  }
}

}  // namespace

int64_t MaxBusyPolls(size_t length) {
  return 600 + 20 * static_cast<int64_t>(length);
}

int32_t SpeakText(const std::string& text, VoiceFactory& voices,
                  Desktop& desktop) {
  if (gEngineFailed != 0) return 0;

  std::unique_ptr<Voice> voice = voices.CreateVoice();
  if (!voice) {
    desktop.ShowMessageBox("Speech engine failed to initialize!", ErrorTitle(),
                           kErrorBoxStyle);
    gEngineFailed = -1;
    return 0;
  }

  if (text.empty()) {
    desktop.Pause(kPacingPauseMs);
    return -1;
  }

  // A failed hand-over goes unnoticed on purpose: the wait below still ends.
  voice->Speak(text, Voice::kSpeakAsync);
  MakePacingPauses(text, desktop);
  WaitForCompletion(*voice, text.size(), desktop);
  return -1;
}

}  // namespace voxira
