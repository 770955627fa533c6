// One run of the program: its platform objects and its speech state are made
// here, RunCommand runs once, and a start-up without memory becomes exit code
// 255.

#include "front/program.h"

#include <memory>
#include <new>

#include "common/system_services.h"
#include "front/platform.h"
#include "front/run_command.h"
#include "reader/file_system.h"
#include "speech/speak_text.h"
#include "speech/voice.h"

namespace voxira {

int32_t RunProgram(const std::function<CommandTail()>& command_tail) {
  CommandTail tail("");
  std::unique_ptr<SystemServices> services;
  std::unique_ptr<FileSystem> files;
  std::unique_ptr<VoiceFactory> voices;
  try {
    tail = command_tail();
    services = SystemServices::Create();
    files = FileSystem::Create();
    voices = VoiceFactory::Create();
    if (tail.encoding == TextEncoding::kUtf8) files->UseUtf8Names();
  } catch (const std::bad_alloc&) {
    return kStartUpFailed;
  }
  Platform platform{*services, *files, *voices};
  SpeechState speech;
  int32_t code = 0;
  try {
    code = RunCommand(tail, platform, speech);
  } catch (const std::bad_alloc&) {
    // Memory ran out in the middle of the run (a text too large for it):
    // the reading ends there, and the user hears no more, so it is told as
    // the engine's failure, once. The allocation that failed is gone, and
    // the box needs little; should even that fail, the run just ends.
    try {
      FailEngineForTheRun(*services, speech);
    } catch (const std::bad_alloc&) {
    }
  }
  return code;
}

}  // namespace voxira
