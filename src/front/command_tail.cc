#include "front/command_tail.h"

namespace voxira {

namespace {

size_t SkipSpaces(std::string_view line, size_t at) {
  while (at < line.size() && line[at] == ' ') ++at;
  return at;
}

}  // namespace

std::string ExtractCommandTail(std::string_view command_line) {
  const std::string_view line = command_line;
  size_t at = 0;
  if (line.empty()) return std::string();

  if (line[0] == '"') {
    const size_t closing = line.find('"', 1);
    if (closing == std::string_view::npos) return std::string();
    at = SkipSpaces(line, closing + 1);
  } else if (line[0] == ' ') {
    at = SkipSpaces(line, 0);
  } else {
    // The name runs over every byte above 0x20; a control byte (a tab, say)
    // already belongs to the tail, a space is skipped with those after it.
    while (at < line.size() && static_cast<unsigned char>(line[at]) > 0x20) ++at;
    if (at < line.size() && line[at] == ' ') at = SkipSpaces(line, at);
  }
  return std::string(line.substr(at));
}

std::string JoinArguments(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

}  // namespace voxira
