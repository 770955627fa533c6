// The real clock: the steady clock and real sleeps.

#include "speech/linux/player_clock.h"

#include <thread>

namespace voxira {

namespace {

class RealClock : public PlayerClock {
 public:
  SteadyClock::time_point Now() override { return SteadyClock::now(); }
  void Sleep(SteadyClock::duration length) override { std::this_thread::sleep_for(length); }
};

}  // namespace

PlayerClock& PlayerClock::Real() {
  static RealClock clock;
  return clock;
}

}  // namespace voxira
