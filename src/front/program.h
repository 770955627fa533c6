#ifndef VOXIRA_SRC_FRONT_PROGRAM_H_
#define VOXIRA_SRC_FRONT_PROGRAM_H_

// One run of the program, from the command tail to the exit code, shared by
// the Windows and the Linux entry points.

#include <cstdint>
#include <functional>

#include "front/command_tail.h"

namespace voxira {

// The process exit code when start-up cannot get its working memory.
constexpr int32_t kStartUpFailed = 255;

// One run of the program, shared by the entry points: computes the command
// tail with |command_tail|, gathers the platform's system services, file
// system and speech engine and a fresh speech state, runs RunCommand once
// and lets them go again (closing a directory search that the file test
// left open). Returns the exit code: RunCommand's, or kStartUpFailed when
// start-up runs out of memory.
int32_t RunProgram(const std::function<CommandTail()>& command_tail);

}  // namespace voxira

#endif  // VOXIRA_SRC_FRONT_PROGRAM_H_
