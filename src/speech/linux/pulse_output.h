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

// Opens a playback stream on the PulseAudio server (PipeWire's pulse server
// included) that the environment names or libpulse finds, with one
// connection. Null when no server answers, or it refused the stream.
std::unique_ptr<AudioOutput> OpenPulseOutput(int sample_rate, const StreamBuffer& buffer);

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_PULSE_OUTPUT_H_
