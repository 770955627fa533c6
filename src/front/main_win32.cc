// The Windows entry point. VOXIRA.EXE is a GUI-subsystem program so that no
// console window appears when it is started from a shortcut or the task
// scheduler; its only output is speech and message boxes.

#include <windows.h>

#include <cstdint>

#include "common/com_win32.h"
#include "front/command_tail.h"
#include "front/program.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // A crash, on this thread or on one of the speech engine's, ends the
  // process at once with the crash's code: a scheduled run has nobody to
  // close the system's crash dialog. The other bits of the mode are kept.
  SetErrorMode(SetErrorMode(0) | SEM_NOGPFAULTERRORBOX);
  int32_t code;
  {
    // First thing at start-up, and undone last before the process ends.
    voxira::ComApartment com;
    code = voxira::RunProgram([] { return voxira::ExtractCommandTail(GetCommandLineA()); });
  }
  ExitProcess(static_cast<UINT>(code));
}
