#ifndef VOXIRA_TESTS_WINE_COMMON_BOXES_H_
#define VOXIRA_TESTS_WINE_COMMON_BOXES_H_

// Runs a program under test and reads and closes its message boxes, so that
// a run needs no X tools: every #32770 window of the process is read and its
// OK button pressed.

#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace voxira_wine {

struct Box {
  std::string title;
  std::string text;
  bool topmost = false;   // system-modal boxes stay on top
  int buttons = 0;        // visible push buttons: 1 for an OK box
  long long seen_us = 0;  // when it was found, on the clock of Microseconds()
};

// Reads and closes the boxes of |process| that are on the screen now,
// appending them to |boxes|. |pressed| holds the boxes already closed that
// have not gone yet; it starts empty for every run.
void CloseBoxes(DWORD process, std::set<HWND>* pressed, std::vector<Box>* boxes);

// A run still going after this long is ended, with exit code 99.
constexpr DWORD kRunDeadlineMs = 60000;

struct ProgramRun {
  bool finished = false;  // false: ended at the deadline
  DWORD exit_code = 0;
  long long started_us = 0;  // on the clock of Microseconds()
  long long ended_us = 0;
  std::vector<Box> boxes;  // in the order they appeared
};

// Starts |command_line| in |folder|, with |application| as the file to run
// unless it is null, and waits for it to end. Every |wait_ms| until then it
// calls |on_tick| and closes the boxes that have appeared; the wait is short
// where the moment of the exit is measured.
ProgramRun RunClosingBoxes(const std::string& command_line, const char* application,
                           const std::string& folder, DWORD wait_ms,
                           const std::function<void()>& on_tick = nullptr);

// The same for a command line of UTF-16 units, which need not fit the ANSI
// code page, run as it stands.
ProgramRun RunClosingBoxes(const std::wstring& command_line, const std::string& folder,
                           DWORD wait_ms, const std::function<void()>& on_tick = nullptr);

// |text| converted from the ANSI code page.
std::wstring WideFromAnsi(const std::string& text);

}  // namespace voxira_wine

#endif  // VOXIRA_TESTS_WINE_COMMON_BOXES_H_
