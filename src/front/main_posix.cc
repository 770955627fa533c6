// The Linux entry point. There is no raw command line on POSIX systems, so the
// command tail is the program's arguments joined by single spaces.

#include <signal.h>

#include <new>
#include <string>

#include "front/command_tail.h"
#include "front/desktop.h"
#include "front/platform.h"
#include "front/run_command.h"
#include "reader/file_system.h"
#include "speech/speak_text.h"
#include "speech/voice.h"

int main(int argc, char** argv) {
  using namespace voxira;
  // A message that nobody reads (a pipe whose reader has gone) must not end
  // the program with a signal: the write just fails, and the exit code is 0.
  signal(SIGPIPE, SIG_IGN);
  std::string tail;
  std::unique_ptr<Desktop> desktop;
  std::unique_ptr<FileSystem> files;
  std::unique_ptr<VoiceFactory> voices;
  try {
    tail = JoinArguments(argc, argv);
    desktop = Desktop::Create();
    files = FileSystem::Create();
    voices = VoiceFactory::Create();
  } catch (const std::bad_alloc&) {
    return 255;
  }
  gEngineFailed = 0;
  Platform platform{*desktop, *files, *voices};
  int32_t code = 0;
  try {
    code = RunCommand(tail, platform);
  } catch (const std::bad_alloc&) {
    // A text too large for memory ends the run like any other failure.
  }
  return code;
}
