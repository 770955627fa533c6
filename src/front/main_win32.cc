// The Windows entry point. VOXIRA.EXE is a GUI-subsystem program so that no
// console window appears when it is started from a shortcut or the task
// scheduler; its only output is speech and message boxes.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "common/com_win32.h"
#include "front/command_tail.h"
#include "front/desktop.h"
#include "front/platform.h"
#include "front/run_command.h"
#include "reader/file_system.h"
#include "speech/speak_text.h"
#include "speech/voice.h"

namespace voxira {

namespace {

// The exit code when the program cannot set itself up.
constexpr int32_t kStartUpFailed = 255;

int32_t RunProgram() {
  std::string tail;
  std::unique_ptr<Desktop> desktop;
  std::unique_ptr<FileSystem> files;
  std::unique_ptr<VoiceFactory> voices;
  try {
    tail = ExtractCommandTail(GetCommandLineA());
    desktop = Desktop::Create();
    files = FileSystem::Create();
    voices = VoiceFactory::Create();
  } catch (const std::bad_alloc&) {
    return kStartUpFailed;
  }
  gEngineFailed = 0;
  Platform platform{*desktop, *files, *voices};
  int32_t code = 0;
  try {
    code = RunCommand(tail, platform);
  } catch (const std::bad_alloc&) {
    // A text too large for memory ends the run like any other failure.
  }
  // Ends the directory search that a file test may have left open.
  files.reset();
  return code;
}

}  // namespace

}  // namespace voxira

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int32_t code;
  {
    // First thing at start-up, and undone last before the process ends.
    voxira::ComApartment com;
    code = voxira::RunProgram();
  }
  ExitProcess(static_cast<UINT>(code));
}
