#ifndef VOXIRA_SRC_SPEECH_LINUX_QUIET_STDERR_H_
#define VOXIRA_SRC_SPEECH_LINUX_QUIET_STDERR_H_

// Silences the libraries' own diagnostics on stderr for a scope.

#include "speech/linux/thread_safety.h"

namespace voxira {

// Where the process's stderr stands: in place, or sent to /dev/null with the
// real one kept aside. A process has one fd 2, so it has one of these: the
// engine makes it and hands it to every part that starts or reconnects a
// library. Its scopes (QuietStderr) may live on any thread.
class StderrSwitch {
 public:
  StderrSwitch() = default;
  StderrSwitch(const StderrSwitch&) = delete;
  StderrSwitch& operator=(const StderrSwitch&) = delete;

  // Gives the process its stderr back at once, even while a scope is still
  // active on a thread that is stuck inside a library. Called before the
  // program may report a failure, so that the report is seen.
  void Restore() EXCLUDES(mutex_);

 private:
  friend class QuietStderr;

  void RestoreLocked() REQUIRES(mutex_);

  Mutex mutex_;
  // The saved stderr while it is redirected, else -1.
  int saved_ GUARDED_BY(mutex_) = -1;
  // Counts redirections, so that a scope restores only the one it made.
  unsigned long generation_ GUARDED_BY(mutex_) = 0;
};

// Sends the process's stderr to /dev/null while it lives. The speech and
// audio libraries print their own diagnostics while they start and connect
// (espeak-ng's "error:" lines, the sound server client's warnings); the
// program reports a failure in its own words. A scope made while another one
// is active leaves the redirection to the outer one.
class QuietStderr {
 public:
  explicit QuietStderr(StderrSwitch& stderr_switch);
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

  // True when stderr could not be sent away because the process has no
  // descriptor left for it (ulimit -n, or many inherited ones). The
  // libraries would then print their own lines, and could not do their work
  // in so few descriptors anyway: the caller fails at once instead.
  bool out_of_descriptors() const { return out_of_descriptors_; }

 private:
  StderrSwitch& switch_;
  // The redirection this scope made, 0 when it made none.
  unsigned long generation_ = 0;
  bool out_of_descriptors_ = false;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_QUIET_STDERR_H_
