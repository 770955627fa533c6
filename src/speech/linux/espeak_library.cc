// espeak-ng's functions, found in its library once it is loaded.

#include "speech/linux/espeak_library.h"

#include <dlfcn.h>

#include "speech/linux/loaded_library.h"

namespace voxira {

namespace {

// The library, by its SONAME. It brings pcaudiolib and ALSA with it.
constexpr char kEspeakLibrary[] = "libespeak-ng.so.1";

// Null when the library or a function is missing; what was loaded stays.
const EspeakLibrary* Load() {
  void* handle = dlopen(kEspeakLibrary, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  static EspeakLibrary library;
  const bool found =
      FindFunction(handle, "espeak_ng_InitializePath", &library.initialize_path) &&
      FindFunction(handle, "espeak_ng_Initialize", &library.initialize) &&
      FindFunction(handle, "espeak_ng_ClearErrorContext", &library.clear_error_context) &&
      FindFunction(handle, "espeak_ng_GetSampleRate", &library.get_sample_rate) &&
      FindFunction(handle, "espeak_ng_InitializeOutput", &library.initialize_output) &&
      FindFunction(handle, "espeak_ng_SetVoiceByName", &library.set_voice_by_name) &&
      FindFunction(handle, "espeak_SetSynthCallback", &library.set_synth_callback) &&
      FindFunction(handle, "espeak_ng_Synthesize", &library.synthesize) &&
      FindFunction(handle, "espeak_ListVoices", &library.list_voices);
  return found ? &library : nullptr;
}

}  // namespace

const EspeakLibrary* Espeak() {
  static const EspeakLibrary* const library = Load();
  return library;
}

}  // namespace voxira
