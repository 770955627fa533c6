#ifndef VOXIRA_SRC_SPEECH_AUDIO_OUTPUT_POSIX_H_
#define VOXIRA_SRC_SPEECH_AUDIO_OUTPUT_POSIX_H_

#include <cstddef>
#include <cstdint>

struct audio_object;

namespace voxira {

// A playback stream of 16-bit mono samples on the default audio output:
// a PulseAudio server (PipeWire's pulse server included) when one answers,
// else the default ALSA device. Closed when destroyed. Move-only.
class AudioOutput {
 public:
  AudioOutput() = default;
  ~AudioOutput();
  AudioOutput(AudioOutput&& other) noexcept;
  AudioOutput& operator=(AudioOutput&& other) noexcept;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens a stream at |sample_rate| Hz. Returns false when no output could be
  // opened. ALSA's diagnostics are silenced for the whole process.
  bool Open(int sample_rate);

  bool is_open() const { return device_ != nullptr; }

  // Queues |count| samples, blocking while the stream's buffer is full (so at
  // the pace of playback). Returns false when the stream has broken.
  bool Write(const int16_t* samples, size_t count);

  // Blocks until everything written has been played. False on a broken stream.
  bool Drain();

  // Drops whatever has been written but not yet played.
  void Flush();

  void Close();

 private:
  audio_object* device_ = nullptr;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_AUDIO_OUTPUT_POSIX_H_
