#ifndef VOXIRA_SRC_FRONT_COMMAND_TAIL_H_
#define VOXIRA_SRC_FRONT_COMMAND_TAIL_H_

// The command tail: the text after the program's own name on its command
// line, the program's only input.

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "common/text.h"

namespace voxira {

// The command tail and how its bytes are to be read.
struct CommandTail {
  // A tail in the system's own encoding: the ANSI code page on Windows, the
  // arguments' bytes on POSIX. Not explicit, so that an entry point (or a
  // test) may hand over the text alone.
  CommandTail(std::string system_text) : text(std::move(system_text)) {}
  CommandTail(const char* system_text) : text(system_text) {}
  CommandTail(std::string tail_text, TextEncoding tail_encoding)
      : text(std::move(tail_text)), encoding(tail_encoding) {}

  std::string text;
  // kUtf8 for a Windows tail that the ANSI code page cannot hold: it is
  // spoken from UTF-8, and a file it names is looked up by its UTF-8 name.
  TextEncoding encoding = TextEncoding::kAnsi;
};

// Where the command tail begins in |line|, a Windows command line of bytes
// or of UTF-16 units, by the rule of ExtractCommandTail: the offset of the
// first unit after the program's name and the spaces that follow it.
template <typename Char>
size_t CommandTailStart(std::basic_string_view<Char> line) {
  const auto skip_spaces = [&line](size_t at) {
    while (at < line.size() && line[at] == Char(' ')) ++at;
    return at;
  };
  if (line.empty()) return 0;
  if (line[0] == Char('"')) {
    const size_t closing = line.find(Char('"'), 1);
    return closing == line.npos ? line.size() : skip_spaces(closing + 1);
  }
  if (line[0] == Char(' ')) return skip_spaces(0);
  // The name runs over every unit above 0x20 (bytes 0x80 to 0xFF included);
  // a control unit (a tab, say) already belongs to the tail, a space is
  // skipped with those after it.
  size_t at = 0;
  using Unsigned = std::make_unsigned_t<Char>;
  while (at < line.size() && static_cast<Unsigned>(line[at]) > 0x20) ++at;
  return at < line.size() && line[at] == Char(' ') ? skip_spaces(at) : at;
}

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
