// Opens the player's stream: on the sound server through libpulse, else on
// ALSA through pcaudiolib, with ALSA's own error lines silenced.

#include "speech/linux/audio_output.h"

#include <alsa/asoundlib.h>
#include <pcaudiolib/audio.h>

#include <new>

#include "speech/linux/pulse_output.h"
#include "speech/linux/quiet_stderr.h"

namespace voxira {

namespace {

// ALSA writes its own error lines to stderr (for example "cannot find card"
// on a machine without sound hardware); the program reports a missing audio
// output in its own words instead.
extern "C" void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

// An open pcaudiolib stream, closed and destroyed with the object.
class PcaudioOutput : public AudioOutput {
 public:
  explicit PcaudioOutput(audio_object* device) : device_(device) {}
  ~PcaudioOutput() override {
    audio_object_close(device_);
    audio_object_destroy(device_);
  }
  PcaudioOutput(const PcaudioOutput&) = delete;
  PcaudioOutput& operator=(const PcaudioOutput&) = delete;

  bool Write(const int16_t* samples, size_t count) override {
    if (count == 0) return true;
    return audio_object_write(device_, samples, count * sizeof(int16_t)) == 0;
  }
  bool Drain() override { return audio_object_drain(device_) == 0; }
  void Flush() override { audio_object_flush(device_); }

 private:
  audio_object* const device_;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenAudioOutput(int sample_rate, StderrSwitch& stderr_switch) {
  if (sample_rate <= 0) return nullptr;
  // The sound server's client library prints warnings of its own while it
  // connects ("Failed to load cookie file", for one); a reconnection in the
  // middle of a run must not print them either.
  QuietStderr quiet(stderr_switch);
  if (quiet.out_of_descriptors()) return nullptr;
  // libpulse lets the stream's buffer be sized (pcaudiolib's is fixed at a
  // length that wakes the program and the server every 15 ms), and opens it
  // on one connection, where pcaudiolib first opens and closes a stream to
  // see whether the server answers.
  std::unique_ptr<AudioOutput> pulse = OpenPulseOutput(sample_rate, kSpeechStreamBuffer);
  if (pulse) return pulse;
  snd_lib_error_set_handler(SilentAlsaError);
  // With no server to be reached, pcaudiolib's device object ends up at
  // ALSA. A null object would accept every call and play nothing, so it
  // counts as no output.
  audio_object* device =
      create_audio_device_object(nullptr, kStreamApplication, kStreamDescription);
  if (device == nullptr) return nullptr;
  if (audio_object_open(device, AUDIO_OBJECT_FORMAT_S16LE, static_cast<uint32_t>(sample_rate), 1) !=
      0) {
    audio_object_destroy(device);
    return nullptr;
  }
  std::unique_ptr<AudioOutput> output(new (std::nothrow) PcaudioOutput(device));
  if (!output) {
    audio_object_close(device);
    audio_object_destroy(device);
  }
  return output;
}

}  // namespace voxira
