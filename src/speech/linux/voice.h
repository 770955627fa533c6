#ifndef VOXIRA_SRC_SPEECH_LINUX_VOICE_H_
#define VOXIRA_SRC_SPEECH_LINUX_VOICE_H_

// The voice object of the Linux engine: a handle that hands the engine a text
// and waits for it.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string_view>

#include "speech/linux/speech_engine.h"
#include "speech/voice.h"

namespace voxira {

// A voice object: a handle on the engine that remembers the last text it
// handed over. Releasing it cancels whatever of its speech is still going,
// and returns only once the engine no longer reads the text's bytes.
class EspeakVoice : public Voice {
 public:
  explicit EspeakVoice(SpeechEngine& engine) : engine_(engine) {}
  ~EspeakVoice() override {
    if (last_ticket_ != 0) engine_.Cancel(last_ticket_);
  }
  EspeakVoice(const EspeakVoice&) = delete;
  EspeakVoice& operator=(const EspeakVoice&) = delete;

  // The library tells UTF-8 from other bytes itself, and the text of a file
  // that is not in the ANSI code page comes as well-formed UTF-8: the
  // encoding adds nothing here. A NUL becomes a space on the way.
  bool Speak(std::string_view text, TextEncoding) override {
    if (text.empty()) return true;
    const uint64_t ticket = engine_.Speak(text);
    if (ticket == 0) {
      refused_ = true;
      return false;
    }
    last_ticket_ = ticket;
    return true;
  }

  bool WaitUntilDone(int timeout_ms, bool* finished) override {
    // A text the engine refused will never be heard.
    if (refused_) return false;
    if (last_ticket_ == 0) {
      *finished = true;
      return true;
    }
    switch (engine_.WaitFor(last_ticket_, std::chrono::milliseconds(std::max(timeout_ms, 0)))) {
      case WaitResult::kFinished:
        *finished = true;
        return true;
      case WaitResult::kBusy:
        *finished = false;
        return true;
      case WaitResult::kFailed:
        break;
    }
    // Never "finished" for a text that was not heard.
    return false;
  }

  // While the sound server stalls or restarts the engine answers "busy", and
  // it gives the text up on its own only after its stall limit.
  int64_t LongestStallMs() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(engine_.bounds().stall).count();
  }

  // The engine fails for good only once its output is gone beyond its
  // reconnection window or its stall limit; the wait for a text then need
  // not run out a bound of its own.
  bool EngineLost() override { return engine_.failed(); }

  bool WaitsForItsTurn() override { return engine_.waiting_for_turn(); }

 private:
  SpeechEngine& engine_;
  uint64_t last_ticket_ = 0;
  bool refused_ = false;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_VOICE_H_
