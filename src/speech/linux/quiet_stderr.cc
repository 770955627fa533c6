// stderr sent to /dev/null and given back, for nested scopes on any thread.

#include "speech/linux/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace voxira {

void StderrSwitch::RestoreLocked() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
  saved_ = -1;
}

void StderrSwitch::Restore() {
  MutexLock lock(mutex_);
  RestoreLocked();
}

QuietStderr::QuietStderr(StderrSwitch& stderr_switch) : switch_(stderr_switch) {
  MutexLock lock(switch_.mutex_);
  if (switch_.saved_ >= 0) return;
  std::fflush(stderr);
  // A copy of stderr above the standard three: EINVAL when the limit is at
  // three or below.
  const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved < 0) out_of_descriptors_ = errno == EMFILE || errno == EINVAL;
  const int null = saved < 0 ? -1 : open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null < 0) out_of_descriptors_ = errno == EMFILE || errno == ENFILE;
  if (saved >= 0 && null >= 0 && dup2(null, STDERR_FILENO) >= 0) {
    switch_.saved_ = saved;
    generation_ = ++switch_.generation_;
  } else if (saved >= 0) {
    close(saved);
  }
  if (null >= 0) close(null);
}

QuietStderr::~QuietStderr() {
  MutexLock lock(switch_.mutex_);
  if (generation_ != 0 && generation_ == switch_.generation_) switch_.RestoreLocked();
}

}  // namespace voxira
