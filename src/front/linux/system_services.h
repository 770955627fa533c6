#ifndef VOXIRA_SRC_FRONT_LINUX_SYSTEM_SERVICES_H_
#define VOXIRA_SRC_FRONT_LINUX_SYSTEM_SERVICES_H_

// The system services on Linux: clock, sleeps, upper-casing and messages on
// stderr or stdout.

#include <memory>

#include "common/system_services.h"

namespace voxira {

// The Linux system services; SystemServices::Create() returns them on
// Linux.
std::unique_ptr<SystemServices> MakeLinuxSystemServices();

}  // namespace voxira

#endif  // VOXIRA_SRC_FRONT_LINUX_SYSTEM_SERVICES_H_
