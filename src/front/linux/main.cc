// The Linux entry point. There is no raw command line on POSIX systems, so the
// command tail is the program's arguments joined by single spaces.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/program_name.h"
#include "front/command_tail.h"
#include "front/program.h"
#include "speech/linux/sound_server.h"
#include "speech/linux/thread_footprint.h"

namespace {

// True when the only argument is |option|. These are the only two options,
// and only on their own: "voxira --help me" is a text to speak like any
// other tail.
bool IsSoleArgument(int argc, char** argv, const char* option) {
  return argc == 2 && std::strcmp(argv[1], option) == 0;
}

// Gives each of the standard descriptors that the program was started
// without (`voxira TEXT 2>&-`) /dev/null. Left free, the lowest of them would
// be the next descriptor opened: a library's pipe or socket, which stderr's
// redirection around the libraries' start would then overwrite, and which a
// message would be written into. Runs before any thread or library starts.
// False when they cannot all be had.
bool OpenMissingStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor is this one, as those below it are open.
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened < 0) return false;
    if (opened != fd) {
      close(opened);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!OpenMissingStandardDescriptors()) return voxira::kStartUpFailed;
  voxira::UseLeanThreads();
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
