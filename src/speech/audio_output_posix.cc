#include "speech/audio_output_posix.h"

#include <alsa/asoundlib.h>
#include <pcaudiolib/audio.h>

#include <utility>

namespace voxira {

namespace {

constexpr char kApplicationName[] = "VOXIRA";
constexpr char kStreamDescription[] = "Text to speech";

// ALSA writes its own error lines to stderr (for example "cannot find card"
// on a machine without sound hardware); the program reports a missing audio
// output in its own words instead.
extern "C" void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

AudioOutput::~AudioOutput() { Close(); }

AudioOutput::AudioOutput(AudioOutput&& other) noexcept
    : device_(std::exchange(other.device_, nullptr)) {}

AudioOutput& AudioOutput::operator=(AudioOutput&& other) noexcept {
  if (this != &other) {
    Close();
    device_ = std::exchange(other.device_, nullptr);
  }
  return *this;
}

bool AudioOutput::Open(int sample_rate) {
  Close();
  if (sample_rate <= 0) return false;
  snd_lib_error_set_handler(SilentAlsaError);
  // The device object chooses PulseAudio when a server can be reached and
  // ALSA otherwise. A null object would accept every call and play nothing,
  // so it counts as no output.
  audio_object* device = create_audio_device_object(nullptr, kApplicationName, kStreamDescription);
  if (device == nullptr) return false;
  if (audio_object_open(device, AUDIO_OBJECT_FORMAT_S16LE, static_cast<uint32_t>(sample_rate), 1) !=
      0) {
    audio_object_destroy(device);
    return false;
  }
  device_ = device;
  return true;
}

bool AudioOutput::Write(const int16_t* samples, size_t count) {
  if (device_ == nullptr) return false;
  if (count == 0) return true;
  return audio_object_write(device_, samples, count * sizeof(int16_t)) == 0;
}

bool AudioOutput::Drain() { return device_ != nullptr && audio_object_drain(device_) == 0; }

void AudioOutput::Flush() {
  if (device_ != nullptr) audio_object_flush(device_);
}

void AudioOutput::Close() {
  if (device_ == nullptr) return;
  audio_object_close(device_);
  audio_object_destroy(device_);
  device_ = nullptr;
}

}  // namespace voxira
