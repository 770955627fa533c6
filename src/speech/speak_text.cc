// SpeakText: a fresh voice object for each text, pacing pauses for its lines,
// and a completion wait bounded for voices that cannot tell or never finish.

#include "speech/speak_text.h"

#include <cstddef>
#include <cstdint>

#include "common/program_name.h"

namespace voxira {

namespace {

constexpr int kPollPauseMs = 100;
constexpr int kPollTimeoutMs = 100;
// The most one pass of the completion wait counts towards the busy limit. A
// pass takes a pause and a poll, some 200 ms; one that seems to take longer
// spans a time in which the program was stopped (Ctrl-Z, a suspended
// machine), and the voice could not speak then either.
constexpr int64_t kLongestCountedPassMs = 1000;

// Pauses 10 ms for every CR LF pair, found left to right without overlap,
// and once more when bytes follow the last pair or there is no pair at all.
void MakePacingPauses(std::string_view text, SystemServices& services) {
  for (size_t pair = text.find("\r\n"); pair != text.npos; pair = text.find("\r\n")) {
    services.Pause(kShortPauseMs);
    text.remove_prefix(pair + 2);
  }
  if (!text.empty()) services.Pause(kShortPauseMs);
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
WaitOutcome WaitForCompletion(Voice& voice, size_t length, SystemServices& services) {
  const int64_t busy_limit_ms = BusyLimitMs(length) + voice.LongestStallMs();
  const int64_t min_polls = MinPollsBeforeGivingUp(length);
  int64_t polls = 0;
  int failed_in_a_row = 0;
  int64_t waited_ms = 0;
  int64_t last = services.Milliseconds();
  for (;;) {
    services.Pause(kPollPauseMs);
    ++polls;
    bool finished = false;
    const bool answered = voice.WaitUntilDone(kPollTimeoutMs, &finished);
    const int64_t now = services.Milliseconds();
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
bool FailEngine(SystemServices& services, SpeechState& state) {
  services.ShowMessageBox("Speech engine failed to initialize!", ErrorTitle(), MessageKind::kError);
  state.engine_failed = true;
  return false;
}

}  // namespace

void FailEngineForTheRun(SystemServices& services, SpeechState& state) {
  if (!state.engine_failed) FailEngine(services, state);
}

int64_t MinPollsBeforeGivingUp(size_t length) { return 20 + 2 * static_cast<int64_t>(length); }

int64_t BusyLimitMs(size_t length) { return 30000 + 250 * static_cast<int64_t>(length); }

bool SpeakText(std::string_view text, TextEncoding encoding, VoiceFactory& voices,
               SystemServices& services, SpeechState& state) {
  if (state.engine_failed) return false;

  std::unique_ptr<Voice> voice = voices.CreateVoice();
  if (!voice) return FailEngine(services, state);

  if (text.empty()) {
    services.Pause(kShortPauseMs);
    return true;
  }

  // A failed hand-over goes unnoticed on purpose: the wait below still ends.
  voice->Speak(text, encoding);
  MakePacingPauses(text, services);
  if (WaitForCompletion(*voice, text.size(), services) == WaitOutcome::kEngineLost) {
    // The text was not heard, and no later voice of this engine would do
    // better. Release the voice first, as every other exit does before the
    // box.
    voice.reset();
    return FailEngine(services, state);
  }
  return true;
}

}  // namespace voxira
