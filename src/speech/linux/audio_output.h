#ifndef VOXIRA_SRC_SPEECH_LINUX_AUDIO_OUTPUT_H_
#define VOXIRA_SRC_SPEECH_LINUX_AUDIO_OUTPUT_H_

// The playback stream the player writes to, and the function that opens one
// on the sound server or, without one, on ALSA.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace voxira {

class PulseConnection;
class StderrSwitch;

// A playback stream of 16-bit mono samples. Closed when destroyed. The player
// sees only this, so that it can be tested against streams that stall, break
// or play at a chosen pace.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // Queues |count| samples, blocking while the stream's buffer is full (so at
  // the pace of playback). Returns false when the stream has broken.
  virtual bool Write(const int16_t* samples, size_t count) = 0;

  // Blocks until everything written has been played. False on a broken
  // stream.
  virtual bool Drain() = 0;

  // Drops whatever has been written but not yet played.
  virtual void Flush() = 0;

  // The most sound the stream holds written but not yet played: what a
  // sound server that dies takes with it. An output that does not say gets
  // a bound well above what a PulseAudio stream of pcaudiolib asks for
  // (about 60 ms) or PipeWire's pulse server grants it.
  virtual std::chrono::milliseconds LongestQueue() const { return std::chrono::seconds(1); }
};

// How the program's streams are named to the sound server.
constexpr char kStreamApplication[] = "VOXIRA";
constexpr char kStreamDescription[] = "Text to speech";

// Opens a stream at the given sample rate, or returns null.
using AudioOutputOpener = std::function<std::unique_ptr<AudioOutput>(int sample_rate)>;

// Opens a stream on the default audio output: on a PulseAudio server
// (PipeWire's pulse server included) through libpulse when one answers,
// else through pcaudiolib, which ends up at the default ALSA device. Null
// when no output could be opened. The libraries' diagnostics are kept off
// stderr (through |stderr_switch|) while it opens; every stream of the
// program, the first and every reopened one, is opened here. A connection
// to the server made beforehand (ConnectPulse), when given, takes the
// stream.
std::unique_ptr<AudioOutput> OpenAudioOutput(int sample_rate, StderrSwitch& stderr_switch,
                                             std::unique_ptr<PulseConnection> connection = nullptr);

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_AUDIO_OUTPUT_H_
