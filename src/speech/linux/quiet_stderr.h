#ifndef VOXIRA_SRC_SPEECH_LINUX_QUIET_STDERR_H_
#define VOXIRA_SRC_SPEECH_LINUX_QUIET_STDERR_H_

// Silences the libraries' own diagnostics on stderr for a scope.

namespace voxira {

// Sends the process's stderr to /dev/null while it lives. The speech and
// audio libraries print their own diagnostics while they start and connect
// (espeak-ng's "error:" lines, the sound server client's warnings); the
// program reports a failure in its own words. A scope made while another one
// is active leaves the redirection to the outer one.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

  // True when stderr could not be sent away because the process has no
  // descriptor left for it (ulimit -n, or many inherited ones). The
  // libraries would then print their own lines, and could not do their work
  // in so few descriptors anyway: the caller fails at once instead.
  bool out_of_descriptors() const { return out_of_descriptors_; }

 private:
  // The redirection this scope made, 0 when it made none.
  unsigned long generation_ = 0;
  bool out_of_descriptors_ = false;
};

// Gives the process its stderr back at once, even while a scope is still
// active on a thread that is stuck inside a library. Called before the
// program may report a failure, so that the report is seen.
void RestoreStderr();

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_QUIET_STDERR_H_
