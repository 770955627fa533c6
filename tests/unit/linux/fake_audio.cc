// The fake audio output's streams and the helpers that read its log.

#include "unit/linux/fake_audio.h"

#include <memory>

namespace voxira {

namespace {

using std::chrono::milliseconds;

// Holds no state of its own: every stream works on the one FakeAudio, which must outlive it, so
// the log and the failure counts run on across reopened streams.
class FakeOutput : public AudioOutput {
 public:
  explicit FakeOutput(FakeAudio& audio) : audio_(audio) {}

  bool Write(const int16_t* samples, size_t count) override {
    {
      std::unique_lock<std::mutex> lock(audio_.mutex);
      // The wait releases the mutex, so Log and Unblock still work while a write is held here.
      audio_.unblocked.wait(lock, [this] { return !audio_.writes_block; });
      // With 2, two writes succeed, the third fails, and the -1 set here lets later ones succeed.
      if (audio_.writes_before_break == 0) {
        audio_.writes_before_break = -1;
        audio_.log.push_back("write failed");
        return false;
      }
      if (audio_.writes_before_break > 0) --audio_.writes_before_break;
      bool silent = true;
      for (size_t i = 0; i < count; ++i) silent = silent && samples[i] == 0;
      audio_.log.push_back((silent ? "silence " : "sound ") + std::to_string(count));
    }
    if (audio_.pace != nullptr) {
      // Whole milliseconds only: at rate 1000, 50 samples move the clock 50 ms.
      audio_.pace->Advance(milliseconds(static_cast<int64_t>(count) * 1000 / audio_.rate));
    }
    return true;
  }
  bool Drain() override {
    {
      std::unique_lock<std::mutex> lock(audio_.mutex);
      // Logged before the wait, so a test can see that a blocked drain has begun.
      audio_.log.push_back("drain");
      audio_.unblocked.wait(lock, [this] { return !audio_.drains_block; });
    }
    if (audio_.pace != nullptr) audio_.pace->Advance(audio_.drain_latency);
    return !audio_.drain_fails;
  }
  void Flush() override { audio_.Record("flush"); }
  milliseconds LongestQueue() const override { return audio_.longest_queue; }

 private:
  FakeAudio& audio_;
};

}  // namespace

AudioOutputOpener FakeAudio::Opener() {
  return [this](int) -> std::unique_ptr<AudioOutput> {
    std::lock_guard<std::mutex> lock(mutex);
    // A negative count is never decremented, so it fails every open.
    if (failed_opens_left != 0) {
      if (failed_opens_left > 0) --failed_opens_left;
      log.push_back("open failed");
      return nullptr;
    }
    log.push_back("open");
    return std::unique_ptr<AudioOutput>(new FakeOutput(*this));
  };
}

std::vector<int16_t> Samples(int silent_before, int sound, int silent_after) {
  std::vector<int16_t> samples(static_cast<size_t>(silent_before), 0);
  // One nonzero sample marks a whole write as sound: Samples(5, 10, 5) written at once logs "sound
  // 20".
  samples.insert(samples.end(), static_cast<size_t>(sound), 1000);
  samples.insert(samples.end(), static_cast<size_t>(silent_after), 0);
  return samples;
}

// Counts the samples of one kind ("sound" or "silence") in a log.
int Total(const std::vector<std::string>& log, const std::string& kind) {
  int total = 0;
  for (const std::string& event : log) {
    // Matches only at the start, so "sound 20" adds 20 and "drain" nothing.
    if (event.rfind(kind + " ", 0) == 0) total += std::stoi(event.substr(kind.size() + 1));
  }
  return total;
}

}  // namespace voxira
