#ifndef VOXIRA_SRC_SPEECH_VOICE_H_
#define VOXIRA_SRC_SPEECH_VOICE_H_

#include <memory>
#include <string>

namespace voxira {

// A voice object of the speech engine. Destroying it releases it.
class Voice {
 public:
  virtual ~Voice() = default;

  // Flag for Speak: return at once and speak in the background.
  static constexpr double kSpeakAsync = 1.0;

  // Hands |text| (bytes in the system code page, NUL bytes included) to the
  // engine. Returns false when the call failed.
  virtual bool Speak(const std::string& text, double flags) = 0;

  // Waits at most |timeout_ms| for the engine to finish everything handed to
  // it. On success stores the engine's answer, read as a number, in |*answer|
  // (non-zero: finished) and returns true; returns false when the call itself
  // failed, leaving |*answer| untouched.
  virtual bool WaitUntilDone(double timeout_ms, double* answer) = 0;
};

// Creates voice objects; one is made for every text that is spoken.
class VoiceFactory {
 public:
  virtual ~VoiceFactory() = default;

  // A fresh voice object, or null when the engine cannot be used.
  virtual std::unique_ptr<Voice> CreateVoice() = 0;

  // The speech engine of the platform the program was built for.
  static std::unique_ptr<VoiceFactory> Create();
};

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_VOICE_H_
