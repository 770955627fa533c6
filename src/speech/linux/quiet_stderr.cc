// stderr sent to /dev/null and given back, for nested scopes on any thread.

#include "speech/linux/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "speech/linux/thread_safety.h"

namespace voxira {

namespace {

Mutex gQuietMutex;
// The saved stderr while it is redirected, else -1.
int gSavedStderr GUARDED_BY(gQuietMutex) = -1;
// Counts redirections, so that a scope restores only the one it made.
unsigned long gGeneration GUARDED_BY(gQuietMutex) = 0;

void RestoreLocked() REQUIRES(gQuietMutex) {
  if (gSavedStderr < 0) return;
  std::fflush(stderr);
  dup2(gSavedStderr, STDERR_FILENO);
  close(gSavedStderr);
  gSavedStderr = -1;
}

}  // namespace

QuietStderr::QuietStderr() {
  MutexLock lock(gQuietMutex);
  if (gSavedStderr >= 0) return;
  std::fflush(stderr);
  // A copy of stderr above the standard three: EINVAL when the limit is at
  // three or below.
  const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved < 0) out_of_descriptors_ = errno == EMFILE || errno == EINVAL;
  const int null = saved < 0 ? -1 : open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null < 0) out_of_descriptors_ = errno == EMFILE || errno == ENFILE;
  if (saved >= 0 && null >= 0 && dup2(null, STDERR_FILENO) >= 0) {
    gSavedStderr = saved;
    generation_ = ++gGeneration;
  } else if (saved >= 0) {
    close(saved);
  }
  if (null >= 0) close(null);
}

QuietStderr::~QuietStderr() {
  MutexLock lock(gQuietMutex);
  if (generation_ != 0 && generation_ == gGeneration) RestoreLocked();
}

void RestoreStderr() {
  MutexLock lock(gQuietMutex);
  RestoreLocked();
}

}  // namespace voxira
