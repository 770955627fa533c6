#include "speech/linux/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace voxira {

namespace {

std::mutex gQuietMutex;
// The saved stderr while it is redirected, else -1.
int gSavedStderr = -1;
// Counts redirections, so that a scope restores only the one it made.
unsigned long gGeneration = 0;

void RestoreLocked() {
  if (gSavedStderr < 0) return;
  std::fflush(stderr);
  dup2(gSavedStderr, STDERR_FILENO);
  close(gSavedStderr);
  gSavedStderr = -1;
}

}  // namespace

QuietStderr::QuietStderr() {
  std::lock_guard<std::mutex> lock(gQuietMutex);
  if (gSavedStderr >= 0) return;
  std::fflush(stderr);
  const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0 && dup2(null, STDERR_FILENO) >= 0) {
    gSavedStderr = saved;
    generation_ = ++gGeneration;
  } else if (saved >= 0) {
    close(saved);
  }
  if (null >= 0) close(null);
}

QuietStderr::~QuietStderr() {
  std::lock_guard<std::mutex> lock(gQuietMutex);
  if (generation_ != 0 && generation_ == gGeneration) RestoreLocked();
}

void RestoreStderr() {
  std::lock_guard<std::mutex> lock(gQuietMutex);
  RestoreLocked();
}

}  // namespace voxira
