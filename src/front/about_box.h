#ifndef VOXIRA_SRC_FRONT_ABOUT_BOX_H_
#define VOXIRA_SRC_FRONT_ABOUT_BOX_H_

// The usage request and the usage and about message that answers it.

#include <string>

#include "common/system_services.h"

namespace voxira {

// True for the usage requests "?" and "/?", compared exactly.
bool IsUsageRequest(const std::string& text);

// The usage and about message: 17 lines joined by CR LF, no CR LF at the end.
std::string AboutText();

// "About VOXIRA".
std::string AboutTitle();

// Shows the usage and about message and returns when it has been closed.
void ShowAboutBox(SystemServices& services);

}  // namespace voxira

#endif  // VOXIRA_SRC_FRONT_ABOUT_BOX_H_
