#ifndef VOXIRA_SRC_SPEECH_VOICE_H_
#define VOXIRA_SRC_SPEECH_VOICE_H_

// The speech engine as the speech routine sees it: a factory of voice
// objects, and the voice object's calls.

#include <cstdint>
#include <memory>
#include <string_view>

#include "common/text.h"

namespace voxira {

// A voice object of the speech engine. Destroying it releases it.
class Voice {
 public:
  virtual ~Voice() = default;

  // Hands |text| (NUL bytes included), whose bytes are to be read as
  // |encoding| says, to the engine. Where the engine takes text that ends at
  // a NUL, a NUL becomes a space, so that nothing after it is lost. The
  // engine speaks it in the background: the call returns at once. The bytes
  // stay the caller's and must outlive the voice object. Returns false when
  // the call failed.
  virtual bool Speak(std::string_view text, TextEncoding encoding) = 0;

  // Waits at most |timeout_ms| for the engine to finish everything handed to
  // it. On success stores in |*finished| whether it has and returns true;
  // returns false when the call itself failed, leaving |*finished| untouched.
  virtual bool WaitUntilDone(int timeout_ms, bool* finished) = 0;

  // True once the engine behind this voice knows that it has failed for
  // good: what was handed to it will not be heard, and no later voice object
  // would do better. Asked after a poll that failed. Voices that cannot tell
  // keep the default.
  virtual bool EngineLost() { return false; }

  // The longest, in milliseconds, that the engine may itself be stalled by
  // something outside it (a stalled or restarting sound server) while it
  // answers "busy", before it gives the text up and says so through
  // EngineLost. The completion wait allows this much more before it takes a
  // busy voice for hung. Voices that never stall keep the default.
  virtual int64_t LongestStallMs() const { return 0; }

  // True while the text waits behind other programs' speech before it
  // begins: such a wait is not the engine's doing and may last as long as
  // they speak. Voices that cannot tell keep the default.
  virtual bool WaitsForItsTurn() { return false; }
};

// Creates voice objects; one is made for every text that is spoken.
class VoiceFactory {
 public:
  virtual ~VoiceFactory() = default;

  // A fresh voice object, or null when the engine cannot be used.
  virtual std::unique_ptr<Voice> CreateVoice() = 0;

  // The speech engine of the platform the program was built for. Made once
  // by the program: the Linux speech library behind it runs once a process.
  static std::unique_ptr<VoiceFactory> Create();
};

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_VOICE_H_
