#ifndef VOXIRA_TESTS_UNIT_LINUX_FAKE_AUDIO_H_
#define VOXIRA_TESTS_UNIT_LINUX_FAKE_AUDIO_H_

// A recording fake of the audio side for the Linux engine's tests: the
// streams it opens, what they are written, and how they fail.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "speech/linux/audio_output.h"
#include "unit/linux/fake_clock.h"

namespace voxira {

// The audio side as one recording fake: every stream it opens writes into
// the same log ("sound N", "silence N", "drain", "flush", "open", "open
// failed"), can be made to break, and can play at the pace of a clock.
struct FakeAudio {
  std::mutex mutex;
  std::condition_variable unblocked;
  std::vector<std::string> log;
  int failed_opens_left = 0;     // opens that fail before one succeeds; -1: all
  int writes_before_break = -1;  // one write fails after this many; -1: none
  bool drain_fails = false;
  bool writes_block = false;  // a write waits until this is cleared
  bool drains_block = false;  // so does a drain, once it is logged
  FakeClock* pace = nullptr;  // when set, a write moves it by its length
  SteadyClock::duration drain_latency = SteadyClock::duration::zero();
  int rate = 1000;
  std::chrono::milliseconds longest_queue{0};  // what a stream says it may hold

  void Record(const std::string& event) {
    std::lock_guard<std::mutex> lock(mutex);
    log.push_back(event);
  }
  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> lock(mutex);
    return log;
  }
  void Unblock() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      writes_block = false;
      drains_block = false;
    }
    unblocked.notify_all();
  }

  AudioOutputOpener Opener();
};

// |silent_before| silent samples, |sound| samples of sound and
// |silent_after| silent ones.
std::vector<int16_t> Samples(int silent_before, int sound, int silent_after);

// Counts the samples of one kind ("sound" or "silence") in a log.
int Total(const std::vector<std::string>& log, const std::string& kind);

}  // namespace voxira

#endif  // VOXIRA_TESTS_UNIT_LINUX_FAKE_AUDIO_H_
