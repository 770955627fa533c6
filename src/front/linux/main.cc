// The Linux entry point. There is no raw command line on POSIX systems, so the
// command tail is the program's arguments joined by single spaces.

#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/program_name.h"
#include "front/command_tail.h"
#include "front/program.h"
#include "speech/linux/sound_server.h"

namespace {

// True when the only argument is |option|. These are the only two options,
// and only on their own: "voxira --help me" is a text to speak like any
// other tail.
bool IsSoleArgument(int argc, char** argv, const char* option) {
  return argc == 2 && std::strcmp(argv[1], option) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A message that nobody reads (a pipe whose reader has gone) must not end
  // the program with a signal: the write just fails, and the exit code is 0.
  signal(SIGPIPE, SIG_IGN);
  if (IsSoleArgument(argc, argv, "--version")) {
    std::printf("voxira %d\n", voxira::kVersionNumber);
    return 0;
  }
  // "--help" is answered exactly as the usage request "/?" is, before the
  // speech engine is touched.
  const bool help = IsSoleArgument(argc, argv, "--help");
  // A job started by cron or at has no session environment; find the user's
  // sound server before the audio library looks for one.
  voxira::UseUserSoundServer();
  return voxira::RunProgram(
      [argc, argv, help] { return help ? std::string("/?") : voxira::JoinArguments(argc, argv); });
}
