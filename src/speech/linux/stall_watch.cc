// The stall watch's one decision.

#include "speech/linux/stall_watch.h"

namespace voxira {

bool StallWatch::Stalled(uint64_t progress, bool in_output_call, SteadyClock::time_point now,
                         SteadyClock::duration limit) {
  // Progress or a look outside a call drops the sum, so only one unbroken block can add up to
  // |limit|.
  if (progress != last_progress_ || !in_output_call) {
    last_progress_ = progress;
    blocked_.Restart(now);
    return false;
  }
  return blocked_.Advance(now) >= limit;
}

}  // namespace voxira
