#ifndef VOXIRA_TESTS_UNIT_LINUX_FAKE_CLOCK_H_
#define VOXIRA_TESTS_UNIT_LINUX_FAKE_CLOCK_H_

// A fake of the player's clock for the Linux engine's tests.

#include <atomic>
#include <chrono>
#include <mutex>

#include "speech/linux/player_clock.h"

namespace voxira {

// A clock that moves only when told to, or by a set step on every Sleep.
class FakeClock : public PlayerClock {
 public:
  SteadyClock::time_point Now() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
  }
  void Sleep(SteadyClock::duration length) override {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ += sleep_step_ == SteadyClock::duration::zero() ? length : sleep_step_;
    ++sleeps;
  }
  void Advance(SteadyClock::duration length) {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ += length;
  }
  // Every Sleep moves the clock by this much instead of the time asked for:
  // a process that was stopped while it slept.
  void SetSleepStep(SteadyClock::duration step) { sleep_step_ = step; }

  std::atomic<int> sleeps{0};

 private:
  std::mutex mutex_;
  SteadyClock::time_point now_ = SteadyClock::time_point() + std::chrono::seconds(1000);
  SteadyClock::duration sleep_step_ = SteadyClock::duration::zero();
};

}  // namespace voxira

#endif  // VOXIRA_TESTS_UNIT_LINUX_FAKE_CLOCK_H_
