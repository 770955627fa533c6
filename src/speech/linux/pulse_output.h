#ifndef VOXIRA_SRC_SPEECH_LINUX_PULSE_OUTPUT_H_
#define VOXIRA_SRC_SPEECH_LINUX_PULSE_OUTPUT_H_

// A stream on a PulseAudio or PipeWire sound server, and the sizes of its
// buffer.

#include <chrono>
#include <memory>

#include "speech/linux/audio_output.h"

namespace voxira {

// The buffer of a stream on a sound server. The server asks for more
// samples only when |request| of room has come free, so the client and the
// server wake about every |request| instead of every few milliseconds. The
// server sizes the sink's own buffer (sound already handed to the device,
// which a drain does not wait for and which a process that ends at once
// still lets out) by what is left of |target| after two requests, so that
// stays short however large the stream's buffer is. Playback starts once
// |start| is queued.
struct StreamBuffer {
  std::chrono::milliseconds target;
  std::chrono::milliseconds request;
  std::chrono::milliseconds start;
};

// About half a second queued on the server, asked for a quarter second at a
// time, and 30 ms left for the sink. The sink's share decides how often the
// server wakes: on a null sink, with 20 ms (about what pcaudiolib's stream
// leaves it) the server works half as much as for espeak-ng's own playback,
// with 30 ms a third. It also bounds what is still heard once the program
// has been stopped. A larger one would let more sound follow a stop, and PipeWire
// sets the quantum of the whole graph from it.
constexpr StreamBuffer kSpeechStreamBuffer = {
    std::chrono::milliseconds(530), std::chrono::milliseconds(250), std::chrono::milliseconds(1)};

// A connection to the sound server on which no stream has been opened yet,
// so that it can be made while the stream's sample rate is still to be
// learnt.
class PulseConnection {
 public:
  virtual ~PulseConnection() = default;

  // Connects to the PulseAudio server (PipeWire's pulse server included)
  // that the environment names or libpulse finds. False when none answers.
  virtual bool Connect() = 0;
};

// A connection still to be made, with libpulse's event loop already running
// on a thread of its own: a thread cannot start while a library is being
// loaded, but the connection can be made meanwhile. Null when the loop
// could not start.
std::unique_ptr<PulseConnection> StartPulseConnection();

// Opens a playback stream on |connection| once it has been asked to
// connect, or, without one, on a connection of its own. Null when no server
// answers, or it refused the stream.
std::unique_ptr<AudioOutput> OpenPulseOutput(int sample_rate, const StreamBuffer& buffer,
                                             std::unique_ptr<PulseConnection> connection = nullptr);

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_PULSE_OUTPUT_H_
