#ifndef VOXIRA_TESTS_WINE_COMMON_BOXES_H_
#define VOXIRA_TESTS_WINE_COMMON_BOXES_H_

// Reads and closes the message boxes of a program under test, so that a run
// needs no X tools: every #32770 window of the process is read and its OK
// button pressed.

#include <windows.h>

#include <set>
#include <string>
#include <vector>

namespace voxira_wine {

struct Box {
  std::string title;
  std::string text;
  bool topmost = false;  // system-modal boxes stay on top
  int buttons = 0;       // visible push buttons: 1 for an OK box
};

// Reads and closes the boxes of |process| that are on the screen now,
// appending them to |boxes|. |pressed| holds the boxes already closed that
// have not gone yet; it starts empty for every run.
void CloseBoxes(DWORD process, std::set<HWND>* pressed, std::vector<Box>* boxes);

}  // namespace voxira_wine

#endif  // VOXIRA_TESTS_WINE_COMMON_BOXES_H_
