// The stall watch counts only running time without progress.

#include "speech/linux/stall_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "speech/linux/time_bounds.h"

namespace voxira {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Two rows add up to more than 74 s on purpose: 74 s before an answer or without a call, then 74 s
// blocked. Were the earlier stretch still counted, the total of about 148 s would pass the 75 s
// limit and the last step would report a stall.
TEST(StallWatchTest, CountsOnlyRunningTimeWithoutProgress) {
  struct Step {
    int advance_ms;
    bool in_one_jump;  // else in looks 500 ms apart, as a waiter's polls see it
    bool progress;     // the output answered meanwhile
    bool in_call;
    bool want_stalled;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"74 s blocked is not yet a stall", {{74000, false, false, true, false}}},
      {"75 s blocked is", {{75000, false, false, true, true}}},
      {"a jump counts 1 s: the program itself was stopped",
       {{73000, false, false, true, false}, {200000, true, false, true, false}}},
      {"progress starts the count again",
       {{74000, false, false, true, false},
        {500, false, true, true, false},
        {74000, false, false, true, false}}},
      {"no call under way is no stall",
       {{74000, false, false, false, false}, {74000, false, false, true, false}}},
  };
  const SteadyClock::duration limit = seconds(75);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SteadyClock::time_point now = SteadyClock::time_point() + seconds(10);
    // One gap between looks counts for at most this second, so the row with the jump ends at 73 +
    // 1 = 74 s, not 273 s.
    StallWatch watch(now, seconds(1));
    uint64_t progress = 0;
    bool stalled = false;
    for (const Step& step : c.steps) {
      // A jump makes the inner loop run once with the whole advance. Otherwise 74000 ms become 148
      // looks, too close together for the one-second cap to cut them.
      const int look_ms = step.in_one_jump ? step.advance_ms : 500;
      for (int left = step.advance_ms; left > 0; left -= look_ms) {
        if (step.progress) ++progress;
        now += milliseconds(std::min(left, look_ms));
        // Overwritten at each look, so the check below compares the answer at the end of the step.
        stalled = watch.Stalled(progress, step.in_call, now, limit);
      }
      EXPECT_EQ(stalled, step.want_stalled);
    }
  }
}

}  // namespace
}  // namespace voxira
