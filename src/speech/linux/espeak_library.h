#ifndef VOXIRA_SRC_SPEECH_LINUX_ESPEAK_LIBRARY_H_
#define VOXIRA_SRC_SPEECH_LINUX_ESPEAK_LIBRARY_H_

// espeak-ng's library, loaded at its first use: an English run that flite
// speaks never maps it, nor the audio libraries it brings.

#include <espeak-ng/espeak_ng.h>

namespace voxira {

// The functions of espeak-ng that the program calls. Its types come from
// espeak-ng's headers; nothing links against it.
struct EspeakLibrary {
  decltype(&::espeak_ng_InitializePath) initialize_path = nullptr;
  decltype(&::espeak_ng_Initialize) initialize = nullptr;
  decltype(&::espeak_ng_ClearErrorContext) clear_error_context = nullptr;
  decltype(&::espeak_ng_GetSampleRate) get_sample_rate = nullptr;
  decltype(&::espeak_ng_InitializeOutput) initialize_output = nullptr;
  decltype(&::espeak_ng_SetVoiceByName) set_voice_by_name = nullptr;
  decltype(&::espeak_SetSynthCallback) set_synth_callback = nullptr;
  decltype(&::espeak_ng_Synthesize) synthesize = nullptr;
  decltype(&::espeak_ListVoices) list_voices = nullptr;
};

// Loads the library at the first call, and keeps it for the life of the
// process. Null, quietly, when it or a function of it is missing.
const EspeakLibrary* Espeak();

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_ESPEAK_LIBRARY_H_
