// The running time of a wait.

#include "speech/linux/running_time.h"

#include <algorithm>

namespace voxira {

SteadyClock::duration RunningTime::Advance(SteadyClock::time_point now) {
  if (now > last_) total_ += std::min(now - last_, longest_step_);
  last_ = std::max(last_, now);
  return total_;
}

}  // namespace voxira
