#ifndef VOXIRA_SRC_FRONT_ABOUT_BOX_H_
#define VOXIRA_SRC_FRONT_ABOUT_BOX_H_

#include <string>

#include "common/desktop.h"

namespace voxira {

// True for the usage requests "?" and "/?", compared exactly.
bool IsUsageRequest(const std::string& text);

// The usage and about message: 17 lines joined by CR LF, no CR LF at the end.
std::string AboutText();

// "About VOXIRA".
std::string AboutTitle();

// Shows the usage and about message and returns when it has been closed.
void ShowAboutBox(Desktop& desktop);

}  // namespace voxira

#endif  // VOXIRA_SRC_FRONT_ABOUT_BOX_H_
