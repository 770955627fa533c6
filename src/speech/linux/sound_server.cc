// Finds the user's sound server under the runtime root, trusting only what
// the user owns.

#include "speech/linux/sound_server.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voxira {

namespace {

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

// lstat, so that a symlink in place of the directory or the socket is refused
// rather than followed to whatever it points at.
bool IsOwnedBy(const std::string& path, uid_t uid, struct stat* info) {
  return lstat(path.c_str(), info) == 0 && info->st_uid == uid;
}

}  // namespace

std::string UserSoundServer(const char* pulse_server, const char* runtime_dir,
                            const std::string& root, uid_t uid) {
  if (IsSet(pulse_server) || IsSet(runtime_dir)) return "";
  const std::string dir = root + "/" + std::to_string(uid);
  struct stat info;
  // A directory that others may write to could hold a socket of theirs under
  // the user's name, so it is not trusted even when the user owns it.
  if (!IsOwnedBy(dir, uid, &info) || !S_ISDIR(info.st_mode) ||
      (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return "";
  }
  // Naming a server that does not exist would only stop the audio library
  // from trying its other outputs, so the socket must be there already.
  const std::string socket = dir + "/pulse/native";
  if (!IsOwnedBy(socket, uid, &info) || !S_ISSOCK(info.st_mode)) return "";
  return "unix:" + socket;
}

void UseUserSoundServer() {
  // PULSE_SERVER rather than XDG_RUNTIME_DIR: a named server is only
  // connected to, whereas a runtime directory without a server in it lets
  // the client library start a sound server of its own for the job.
  const std::string server = UserSoundServer(getenv("PULSE_SERVER"), getenv("XDG_RUNTIME_DIR"),
                                             kUserRuntimeRoot, getuid());
  if (!server.empty()) setenv("PULSE_SERVER", server.c_str(), 1);
}

}  // namespace voxira
