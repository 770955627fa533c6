#include "speech/voice.h"

namespace voxira {

// Placeholder until the espeak-ng engine lands: no engine.
std::unique_ptr<VoiceFactory> VoiceFactory::Create() {
  class NoEngine : public VoiceFactory {
   public:
    std::unique_ptr<Voice> CreateVoice() override { return nullptr; }
  };
  return std::unique_ptr<VoiceFactory>(new NoEngine());
}

}  // namespace voxira
