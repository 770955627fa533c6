// The Linux entry point. There is no raw command line on POSIX systems, so the
// command tail is the program's arguments joined by single spaces.

#include <signal.h>

#include "front/command_tail.h"
#include "front/program.h"

int main(int argc, char** argv) {
  // A message that nobody reads (a pipe whose reader has gone) must not end
  // the program with a signal: the write just fails, and the exit code is 0.
  signal(SIGPIPE, SIG_IGN);
  return voxira::RunProgram([argc, argv] { return voxira::JoinArguments(argc, argv); });
}
