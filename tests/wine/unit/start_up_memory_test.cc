// VOXIRA.EXE's start-up when it cannot get its memory, linked like the program
// with its replacements for parts of the C++ runtime (win32/runtime.cc).
// GoogleTest needs the library's own versions of them, so this test is a
// plain program: it prints each case and exits non-zero when one fails.

#include <cstdio>
#include <new>
#include <string>

#include "front/program.h"

namespace {

struct Case {
  const char* name;
  std::string (*command_tail)();
};

const Case kCases[] = {
    {"an allocation fails", []() -> std::string { throw std::bad_alloc(); }},
    {"a string grows past its maximum size",
     []() -> std::string {
       std::string tail;
       tail.reserve(tail.max_size() + 1);
       return tail;
     }},
};

}  // namespace

int main() {
  int failed = 0;
  for (const Case& c : kCases) {
    const int32_t code = voxira::RunProgram(c.command_tail);
    const bool ok = code == 255;
    std::printf("[%s] %s: exit code %d\n", ok ? "  OK  " : "FAILED", c.name,
                static_cast<int>(code));
    if (!ok) ++failed;
  }
  return failed == 0 ? 0 : 1;
}
