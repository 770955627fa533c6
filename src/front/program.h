#ifndef VOXIRA_SRC_FRONT_PROGRAM_H_
#define VOXIRA_SRC_FRONT_PROGRAM_H_

// One run of the program, from the command tail to the exit code, shared by
// the Windows and the Linux entry points.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace voxira {

// The process exit code when start-up cannot get its working memory.
constexpr int32_t kStartUpFailed = 255;

// The command tail and how it is written.
struct CommandTail {
  // A tail in the system's own encoding: the ANSI code page on Windows, the
  // arguments' bytes on POSIX. Not explicit, so that an entry point may hand
  // over a function that returns the text alone.
  CommandTail(std::string system_text) : text(std::move(system_text)) {}
  // A tail in UTF-8 when |utf8|, else as above.
  CommandTail(std::string tail_text, bool utf8) : text(std::move(tail_text)), is_utf8(utf8) {}

  std::string text;
  // True for a Windows tail that the ANSI code page cannot hold, carried as
  // UTF-8: a file it names is looked up by its UTF-8 name.
  bool is_utf8 = false;
};

// One run of the program, shared by the entry points: computes the command
// tail with |command_tail|, gathers the platform's system services, file
// system and speech engine and a fresh speech state, runs RunCommand once
// and lets them go again (closing a directory search that the file test
// left open). Returns the exit code: RunCommand's, or kStartUpFailed when
// start-up runs out of memory.
int32_t RunProgram(const std::function<CommandTail()>& command_tail);

}  // namespace voxira

#endif  // VOXIRA_SRC_FRONT_PROGRAM_H_
