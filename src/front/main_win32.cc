// The Windows entry point. VOXIRA.EXE is a GUI-subsystem program so that no
// console window appears when it is started from a shortcut or the task
// scheduler; its only output is speech and message boxes.

#include <windows.h>

#include <cstdint>

#include "common/com_win32.h"
#include "front/command_tail.h"
#include "front/program.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int32_t code;
  {
    // First thing at start-up, and undone last before the process ends.
    voxira::ComApartment com;
    code = voxira::RunProgram([] { return voxira::ExtractCommandTail(GetCommandLineA()); });
  }
  ExitProcess(static_cast<UINT>(code));
}
