#ifndef VOXIRA_SRC_COMMON_PROGRAM_NAME_H_
#define VOXIRA_SRC_COMMON_PROGRAM_NAME_H_

#include <string>

namespace voxira {

constexpr char kProgramName[] = "VOXIRA";
constexpr int kVersionNumber = 20070605;

// "VOXIRA ERROR", the title of every error box.
inline std::string ErrorTitle() { return std::string(kProgramName) + " ERROR"; }

}  // namespace voxira

#endif  // VOXIRA_SRC_COMMON_PROGRAM_NAME_H_
