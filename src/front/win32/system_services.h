#ifndef VOXIRA_SRC_FRONT_WIN32_SYSTEM_SERVICES_H_
#define VOXIRA_SRC_FRONT_WIN32_SYSTEM_SERVICES_H_

// The system services on Windows: clock, sleeps, upper-casing and message
// boxes.

#include <memory>

#include "common/system_services.h"

namespace voxira {

// The Windows system services; SystemServices::Create() returns them on
// Windows.
std::unique_ptr<SystemServices> MakeWin32SystemServices();

}  // namespace voxira

#endif  // VOXIRA_SRC_FRONT_WIN32_SYSTEM_SERVICES_H_
