#ifndef VOXIRA_SRC_SPEECH_LINUX_STALL_WATCH_H_
#define VOXIRA_SRC_SPEECH_LINUX_STALL_WATCH_H_

// The watchdog that tells a stalled audio output from a slow one.

#include <cstdint>

#include "speech/linux/running_time.h"
#include "speech/linux/time_bounds.h"

namespace voxira {

// Tells a stalled audio output from a slow one. Fed from time to time (every
// poll of a waiting caller) with the player's progress counter, it answers
// whether one call into the output has been blocked for |limit| of running
// time.
class StallWatch {
 public:
  StallWatch(SteadyClock::time_point start, SteadyClock::duration longest_step)
      : blocked_(start, longest_step) {}

  bool Stalled(uint64_t progress, bool in_output_call, SteadyClock::time_point now,
               SteadyClock::duration limit);

 private:
  uint64_t last_progress_ = 0;
  RunningTime blocked_;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_STALL_WATCH_H_
