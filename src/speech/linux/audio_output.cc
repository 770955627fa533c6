// Opens the player's stream: on the sound server through libpulse, else on
// ALSA through pcaudiolib, with ALSA's own error lines silenced. pcaudiolib
// and ALSA are loaded only when there is no sound server to play on.

#include "speech/linux/audio_output.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <pcaudiolib/audio.h>

#include <new>
#include <utility>

#include "speech/linux/loaded_library.h"
#include "speech/linux/pulse_output.h"
#include "speech/linux/quiet_stderr.h"

namespace voxira {

namespace {

// The functions of pcaudiolib, and ALSA's one, that the program calls.
struct PcaudioLibrary {
  decltype(&::create_audio_device_object) create = nullptr;
  decltype(&::audio_object_open) open = nullptr;
  decltype(&::audio_object_close) close = nullptr;
  decltype(&::audio_object_destroy) destroy = nullptr;
  decltype(&::audio_object_write) write = nullptr;
  decltype(&::audio_object_drain) drain = nullptr;
  decltype(&::audio_object_flush) flush = nullptr;
  decltype(&::snd_lib_error_set_handler) set_alsa_error_handler = nullptr;
};

// Loads pcaudiolib at the first call, and keeps it; ALSA comes with it.
// Null when it or one of the functions is missing.
const PcaudioLibrary* LoadPcaudio() {
  void* pcaudio = dlopen("libpcaudio.so.0", RTLD_NOW | RTLD_LOCAL);
  if (pcaudio == nullptr) return nullptr;
  static PcaudioLibrary library;
  // ALSA's function is found among pcaudiolib's own libraries: ALSA may be
  // loaded already (flite needs it), and is not to be opened a second time.
  const bool found =
      FindFunction(pcaudio, "create_audio_device_object", &library.create) &&
      FindFunction(pcaudio, "audio_object_open", &library.open) &&
      FindFunction(pcaudio, "audio_object_close", &library.close) &&
      FindFunction(pcaudio, "audio_object_destroy", &library.destroy) &&
      FindFunction(pcaudio, "audio_object_write", &library.write) &&
      FindFunction(pcaudio, "audio_object_drain", &library.drain) &&
      FindFunction(pcaudio, "audio_object_flush", &library.flush) &&
      FindFunction(pcaudio, "snd_lib_error_set_handler", &library.set_alsa_error_handler);
  return found ? &library : nullptr;
}

const PcaudioLibrary* Pcaudio() {
  static const PcaudioLibrary* const library = LoadPcaudio();
  return library;
}

// ALSA writes its own error lines to stderr (for example "cannot find card"
// on a machine without sound hardware); the program reports a missing audio
// output in its own words instead.
extern "C" void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

// An open pcaudiolib stream, closed and destroyed with the object.
class PcaudioOutput : public AudioOutput {
 public:
  PcaudioOutput(const PcaudioLibrary& library, audio_object* device)
      : library_(library), device_(device) {}
  ~PcaudioOutput() override {
    library_.close(device_);
    library_.destroy(device_);
  }
  PcaudioOutput(const PcaudioOutput&) = delete;
  PcaudioOutput& operator=(const PcaudioOutput&) = delete;

  bool Write(const int16_t* samples, size_t count) override {
    if (count == 0) return true;
    return library_.write(device_, samples, count * sizeof(int16_t)) == 0;
  }
  bool Drain() override { return library_.drain(device_) == 0; }
  void Flush() override { library_.flush(device_); }

 private:
  const PcaudioLibrary& library_;
  audio_object* const device_;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenAudioOutput(int sample_rate, StderrSwitch& stderr_switch,
                                             std::unique_ptr<PulseConnection> connection) {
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
  std::unique_ptr<AudioOutput> pulse =
      OpenPulseOutput(sample_rate, kSpeechStreamBuffer, std::move(connection));
  if (pulse) return pulse;
  const PcaudioLibrary* const pcaudio = Pcaudio();
  if (pcaudio == nullptr) return nullptr;
  const PcaudioLibrary& lib = *pcaudio;
  lib.set_alsa_error_handler(SilentAlsaError);
  // With no server to be reached, pcaudiolib's device object ends up at
  // ALSA. A null object would accept every call and play nothing, so it
  // counts as no output.
  audio_object* device = lib.create(nullptr, kStreamApplication, kStreamDescription);
  if (device == nullptr) return nullptr;
  if (lib.open(device, AUDIO_OBJECT_FORMAT_S16LE, static_cast<uint32_t>(sample_rate), 1) != 0) {
    lib.destroy(device);
    return nullptr;
  }
  std::unique_ptr<AudioOutput> output(new (std::nothrow) PcaudioOutput(lib, device));
  if (!output) {
    lib.close(device);
    lib.destroy(device);
  }
  return output;
}

}  // namespace voxira
