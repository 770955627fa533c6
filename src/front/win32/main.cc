// The Windows entry point. VOXIRA.EXE is a GUI-subsystem program so that no
// console window appears when it is started from a shortcut or the task
// scheduler; its only output is speech and message boxes.

#include <windows.h>

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/win32/com.h"
#include "front/command_tail.h"
#include "front/program.h"

namespace {

// |wide| converted to |code_page|, or false when the conversion fails.
bool Narrow(std::wstring_view wide, UINT code_page, std::string* bytes) {
  bytes->clear();
  if (wide.empty()) return true;
  if (wide.size() > static_cast<size_t>(INT_MAX)) return false;
  const int units = static_cast<int>(wide.size());
  const int size =
      WideCharToMultiByte(code_page, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return false;
  bytes->resize(static_cast<size_t>(size));
  return WideCharToMultiByte(code_page, 0, wide.data(), units, &(*bytes)[0], size, nullptr,
                             nullptr) == size;
}

// True when the ANSI bytes |ansi| turn back into exactly |wide|: the code
// page held every character, and none was replaced by a look-alike.
bool GivesBack(const std::string& ansi, std::wstring_view wide) {
  if (ansi.empty()) return wide.empty();
  const int bytes = static_cast<int>(ansi.size());
  const int units = MultiByteToWideChar(CP_ACP, 0, ansi.data(), bytes, nullptr, 0);
  if (units <= 0 || static_cast<size_t>(units) != wide.size()) return false;
  // A vector rather than std::wstring, whose library code would make the
  // program a quarter larger.
  std::vector<wchar_t> back(static_cast<size_t>(units));
  return MultiByteToWideChar(CP_ACP, 0, ansi.data(), bytes, back.data(), units) == units &&
         wide.compare(std::wstring_view(back.data(), back.size())) == 0;
}

// The command tail, taken from the wide command line. A tail that the ANSI
// code page holds is its ANSI bytes, exactly as the program has always seen
// it. Any other tail (Cyrillic under code page 1252, say) would lose its
// letters to '?': it is carried as UTF-8 instead, spoken as typed, and a
// file it names is opened by the system's wide calls.
voxira::CommandTail CommandTailOfProcess() {
  const std::wstring_view line(GetCommandLineW());
  const std::wstring_view tail = line.substr(voxira::CommandTailStart(line));
  std::string ansi;
  if (Narrow(tail, CP_ACP, &ansi) && GivesBack(ansi, tail)) return voxira::CommandTail(ansi);
  std::string utf8;
  Narrow(tail, CP_UTF8, &utf8);
  return voxira::CommandTail(utf8, voxira::TextEncoding::kUtf8);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // A crash, on this thread or on one of the speech engine's, ends the
  // process at once with the crash's code: a scheduled run has nobody to
  // close the system's crash dialog. The other bits of the mode are kept.
  SetErrorMode(SetErrorMode(0) | SEM_NOGPFAULTERRORBOX);
  int32_t code;
  {
    // First thing at start-up, and undone last before the process ends.
    voxira::ComApartment com;
    code = voxira::RunProgram(CommandTailOfProcess);
  }
  ExitProcess(static_cast<UINT>(code));
}
