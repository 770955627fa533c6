#ifndef VOXIRA_SRC_FRONT_COMMAND_TAIL_H_
#define VOXIRA_SRC_FRONT_COMMAND_TAIL_H_

#include <string>
#include <string_view>

namespace voxira {

// The text after the program's own name and the spaces that follow it on a
// Windows command line. Only 0x20 counts as a space; the tail never begins
// with one, and nothing is removed from its end. A quoted name that is never
// closed leaves an empty tail.
std::string ExtractCommandTail(std::string_view command_line);

// The command tail on platforms that hand a program its arguments rather than
// a command line: the arguments after the program's name, joined by single
// spaces.
std::string JoinArguments(int argc, const char* const* argv);

}  // namespace voxira

#endif  // VOXIRA_SRC_FRONT_COMMAND_TAIL_H_
