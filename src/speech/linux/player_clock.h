#ifndef VOXIRA_SRC_SPEECH_LINUX_PLAYER_CLOCK_H_
#define VOXIRA_SRC_SPEECH_LINUX_PLAYER_CLOCK_H_

// The clock the player, the engine and the stall watch read and sleep on.

#include "speech/linux/time_bounds.h"

namespace voxira {

// Time as the player and its watchdog see it; the tests use a fake one.
class PlayerClock {
 public:
  virtual ~PlayerClock() = default;
  virtual SteadyClock::time_point Now() = 0;
  virtual void Sleep(SteadyClock::duration length) = 0;

  // The steady clock and real sleeps.
  static PlayerClock& Real();
};

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_PLAYER_CLOCK_H_
