#include "common/boxes.h"

#include <iterator>

#include "common/set_up.h"

namespace voxira_wine {

namespace {

struct BoxSearch {
  DWORD process;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectBoxes(HWND window, LPARAM context) {
  BoxSearch* search = reinterpret_cast<BoxSearch*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char class_name[32];
  if (owner == search->process && IsWindowVisible(window) &&
      GetClassNameA(window, class_name, sizeof class_name) > 0 &&
      std::string(class_name) == "#32770") {
    search->found.push_back(window);
  }
  return TRUE;
}

BOOL CALLBACK CountButton(HWND child, LPARAM count) {
  char class_name[16];
  if (IsWindowVisible(child) && GetClassNameA(child, class_name, sizeof class_name) > 0 &&
      lstrcmpiA(class_name, "Button") == 0) {
    ++*reinterpret_cast<int*>(count);
  }
  return TRUE;
}

std::string WindowText(HWND window) {
  std::string text(1 << 16, '\0');
  const int n = GetWindowTextA(window, &text[0], static_cast<int>(text.size()));
  text.resize(n > 0 ? n : 0);
  return text;
}

}  // namespace

void CloseBoxes(DWORD process, std::set<HWND>* pressed, std::vector<Box>* boxes) {
  for (auto it = pressed->begin(); it != pressed->end();) {
    it = IsWindow(*it) ? std::next(it) : pressed->erase(it);
  }
  BoxSearch search{process, {}};
  EnumWindows(CollectBoxes, reinterpret_cast<LPARAM>(&search));
  for (HWND box : search.found) {
    if (pressed->count(box) != 0) continue;
    Box seen;
    seen.seen_us = Microseconds();
    seen.title = WindowText(box);
    // A message box shows its text in the static control 0xFFFF.
    std::string text(1 << 16, '\0');
    const UINT n = GetDlgItemTextA(box, 0xFFFF, &text[0], static_cast<int>(text.size()));
    text.resize(n);
    seen.text = text;
    seen.topmost = (GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    EnumChildWindows(box, CountButton, reinterpret_cast<LPARAM>(&seen.buttons));
    boxes->push_back(seen);
    pressed->insert(box);
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
  }
}

ProgramRun RunClosingBoxes(const std::string& command_line, const char* application,
                           const std::string& folder, DWORD wait_ms,
                           const std::function<void()>& on_tick) {
  ProgramRun run;
  std::string line = command_line;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  run.started_us = Microseconds();
  Check(CreateProcessA(application, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                       &startup, &process) != 0,
        "CreateProcessA");
  std::set<HWND> pressed;
  for (;;) {
    if (WaitForSingleObject(process.hProcess, wait_ms) == WAIT_OBJECT_0) {
      run.finished = true;
      break;
    }
    if (on_tick) on_tick();
    CloseBoxes(process.dwProcessId, &pressed, &run.boxes);
    if (Microseconds() - run.started_us > kRunDeadlineMs * 1000LL) {
      TerminateProcess(process.hProcess, 99);
      WaitForSingleObject(process.hProcess, INFINITE);
      break;
    }
  }
  run.ended_us = Microseconds();
  GetExitCodeProcess(process.hProcess, &run.exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return run;
}

}  // namespace voxira_wine
