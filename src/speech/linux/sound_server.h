#ifndef VOXIRA_SRC_SPEECH_LINUX_SOUND_SERVER_H_
#define VOXIRA_SRC_SPEECH_LINUX_SOUND_SERVER_H_

// The user's own sound server for a process started without a session
// environment, such as a cron job.

#include <sys/types.h>

#include <string>

namespace voxira {

// Where systemd-logind makes each logged-in user's runtime directory.
constexpr char kUserRuntimeRoot[] = "/run/user";

// The sound server that a process without a session environment (a cron job,
// an at job) should use: "unix:<root>/<uid>/pulse/native", or empty when the
// process should be left as it is. It is left as it is when |pulse_server| or
// |runtime_dir| (the values of PULSE_SERVER and XDG_RUNTIME_DIR; null or
// empty when unset) names a server or a runtime directory already, and when
// the user has no server there: the directory must be a real directory (not a
// symlink) owned by |uid| that nobody else may write to, and the socket a
// socket owned by |uid|, so that another user's server is never reached.
std::string UserSoundServer(const char* pulse_server, const char* runtime_dir,
                            const std::string& root, uid_t uid);

// Points the process at the user's own sound server when its environment
// names none (sets PULSE_SERVER as UserSoundServer says, for /run/user and
// the real user id). Call it once at start-up, before any audio library
// reads the environment.
void UseUserSoundServer();

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_SOUND_SERVER_H_
