#ifndef VOXIRA_SRC_SPEECH_LINUX_RUNNING_TIME_H_
#define VOXIRA_SRC_SPEECH_LINUX_RUNNING_TIME_H_

// Time spent waiting, counted only while the process runs.

#include "speech/linux/time_bounds.h"

namespace voxira {

// Adds up the time that passes while something is awaited, leaving out the
// time during which the process did not run: every step between two looks
// counts at most |longest_step| (TimeBounds::longest_running_step).
class RunningTime {
 public:
  RunningTime(SteadyClock::time_point start, SteadyClock::duration longest_step)
      : last_(start), longest_step_(longest_step) {}

  void Restart(SteadyClock::time_point now) {
    last_ = now;
    total_ = SteadyClock::duration::zero();
  }

  // Takes the step up to |now| and returns the total so far.
  SteadyClock::duration Advance(SteadyClock::time_point now);

 private:
  SteadyClock::time_point last_;
  const SteadyClock::duration longest_step_;
  SteadyClock::duration total_ = SteadyClock::duration::zero();
};

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_RUNNING_TIME_H_
