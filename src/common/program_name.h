#ifndef VOXIRA_SRC_COMMON_PROGRAM_NAME_H_
#define VOXIRA_SRC_COMMON_PROGRAM_NAME_H_

// The program's name and version, and the title of its error boxes.

#include <string>

namespace voxira {

constexpr char kProgramName[] = "VOXIRA";
// The build defines the version, from the one place where it is written (the
// project line of the top CMakeLists.txt).
#ifndef VOXIRA_VERSION_NUMBER
#error "VOXIRA_VERSION_NUMBER is not defined: build through CMake"
#endif
constexpr int kVersionNumber = VOXIRA_VERSION_NUMBER;

// "VOXIRA ERROR", the title of every error box.
inline std::string ErrorTitle() { return std::string(kProgramName) + " ERROR"; }

}  // namespace voxira

#endif  // VOXIRA_SRC_COMMON_PROGRAM_NAME_H_
