/*
 * Starts a program, polls it until it exits or overruns the deadline, and meanwhile records its
 * message boxes and dismisses them. Both RunClosingBoxes overloads only create the process; they
 * share one wait loop, which calls CloseBoxes on each tick and fills the ProgramRun. The set of
 * pressed windows lives as long as that loop and keeps a box that is slow to close from being
 * recorded twice.
 */
#include "common/boxes.h"

#include <iterator>

#include "common/set_up.h"

namespace voxira_wine {

namespace {

struct BoxSearch {
  DWORD process;
  std::vector<HWND> found;
};

// EnumWindows passes the BoxSearch through |context|; returning TRUE keeps the enumeration going
// past windows that do not match.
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

// The copied length excludes the NUL, and is 0 for an empty title as well as on failure, so both
// give an empty string.
std::string WindowText(HWND window) {
  std::string text(1 << 16, '\0');
  const int n = GetWindowTextA(window, &text[0], static_cast<int>(text.size()));
  text.resize(n > 0 ? n : 0);
  return text;
}

}  // namespace

void CloseBoxes(DWORD process, std::set<HWND>* pressed, std::vector<Box>* boxes) {
  // Windows can reuse a handle value, so closed windows are dropped first; a stale entry would
  // hide a new box with the same handle.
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
    // Posting returns without waiting for the box to react, so it may still be visible on the next
    // tick. Everything is read before this point, while the box is still up.
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
  }
}

namespace {

// Waits for the process that |process| names to end, closing its boxes, as
// RunClosingBoxes says, and lets its handles go.
ProgramRun WaitClosingBoxes(const PROCESS_INFORMATION& process, long long started_us, DWORD wait_ms,
                            const std::function<void()>& on_tick) {
  ProgramRun run;
  run.started_us = started_us;
  std::set<HWND> pressed;
  for (;;) {
    // This wait is also the tick: an exit during it returns at once, so |ended_us| is not rounded
    // up to |wait_ms|.
    if (WaitForSingleObject(process.hProcess, wait_ms) == WAIT_OBJECT_0) {
      run.finished = true;
      break;
    }
    // Runs before the boxes are closed, so the callback can still find them open.
    if (on_tick) on_tick();
    CloseBoxes(process.dwProcessId, &pressed, &run.boxes);
    if (Microseconds() - run.started_us > kRunDeadlineMs * 1000LL) {
      TerminateProcess(process.hProcess, 99);
      // Termination is asynchronous; without this wait the exit code could still read as
      // STILL_ACTIVE instead of 99.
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

}  // namespace

ProgramRun RunClosingBoxes(const std::string& command_line, const char* application,
                           const std::string& folder, DWORD wait_ms,
                           const std::function<void()>& on_tick) {
  std::string line = command_line;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const long long started_us = Microseconds();
  Check(CreateProcessA(application, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                       &startup, &process) != 0,
        "CreateProcessA");
  return WaitClosingBoxes(process, started_us, wait_ms, on_tick);
}

ProgramRun RunClosingBoxes(const std::wstring& command_line, const std::string& folder,
                           DWORD wait_ms, const std::function<void()>& on_tick) {
  // CreateProcessW may write into its command line, so it gets a copy of its own.
  std::wstring line = command_line;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const long long started_us = Microseconds();
  Check(CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                       WideFromAnsi(folder).c_str(), &startup, &process) != 0,
        "CreateProcessW");
  return WaitClosingBoxes(process, started_us, wait_ms, on_tick);
}

std::wstring WideFromAnsi(const std::string& text) {
  // One unit per byte is enough room: a two-byte character becomes one unit, and the resize trims
  // the rest. Empty text converts to 0 units.
  std::wstring wide(text.size(), L'\0');
  wide.resize(
      static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                              &wide[0], static_cast<int>(wide.size()))));
  return wide;
}

}  // namespace voxira_wine
