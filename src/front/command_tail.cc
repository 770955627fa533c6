// The command tail, from a Windows command line or from the arguments that
// POSIX systems hand a program.

#include "front/command_tail.h"

namespace voxira {

std::string ExtractCommandTail(std::string_view command_line) {
  return std::string(command_line.substr(CommandTailStart(command_line)));
}

std::string JoinArguments(int argc, const char* const* argv) {
  std::string tail;
  // With argc 0 or 1 the tail stays empty.
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

}  // namespace voxira
