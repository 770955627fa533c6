// Plays texts on an audio output, holding back each text's end pause and
// making up the pause before the next one.

#include "speech/linux/player.h"

#include <algorithm>
#include <utility>

#include "speech/linux/running_time.h"

namespace voxira {

namespace {

// Index one past the last non-zero sample, 0 when all are zero.
size_t EndOfSound(const int16_t* samples, size_t count) {
  while (count > 0 && samples[count - 1] == 0) --count;
  return count;
}

size_t StartOfSound(const int16_t* samples, size_t count) {
  size_t i = 0;
  while (i < count && samples[i] == 0) ++i;
  return i;
}

}  // namespace

// Must not be nested: the inner object's end would clear the flag while the outer call still runs.
class Player::OutputCall {
 public:
  explicit OutputCall(Player& player) : player_(player) { player_.in_output_call_.store(true); }
  ~OutputCall() {
    player_.in_output_call_.store(false);
    player_.progress_.fetch_add(1);
  }
  OutputCall(const OutputCall&) = delete;
  OutputCall& operator=(const OutputCall&) = delete;

 private:
  Player& player_;
};

Player::Player(AudioOutputOpener open, PlayerClock& clock, const TimeBounds& bounds)
    : open_(std::move(open)), clock_(clock), bounds_(bounds) {}

bool Player::Open(int sample_rate, const AudioOutputOpener& first) {
  sample_rate_ = sample_rate;
  return OpenOnce(first ? first : open_);
}

bool Player::OpenOnce(const AudioOutputOpener& open) {
  {
    OutputCall call(*this);
    output_ = open(sample_rate_);
  }
  held_silence_ = 0;
  // A new stream has been quiet since long before: the silence in front of
  // its first sound would only delay it.
  drained_at_ = clock_.Now() - bounds_.longest_held_silence;
  written_since_drain_ = 0;
  // A new stream may have another delay.
  start_delay_ = SteadyClock::duration::zero();
  delays_measured_ = 0;
  written_ = 0;
  drained_through_ = 0;
  longest_queue_ = output_ ? SamplesIn(output_->LongestQueue()) : 0;
  return output_ != nullptr;
}

// With 30000 written and a queue of 22050, at least 7950 were heard; a drain at 10000 raises that
// to 10000.
int64_t Player::heard() const { return std::max(drained_through_, written_ - longest_queue_); }

bool Player::Play(const int16_t* samples, size_t count) {
  if (!output_) return false;
  const size_t start = StartOfSound(samples, count);
  if (start == count) {
    held_silence_ += static_cast<int64_t>(count);
    held_silence_ = std::min(held_silence_, SamplesIn(bounds_.longest_held_silence));
    return true;
  }
  held_silence_ += static_cast<int64_t>(start);
  int64_t silence = std::min(held_silence_, SamplesIn(bounds_.longest_held_silence));
  if (written_since_drain_ == 0) {
    // The stream has been quiet since it drained, and a sound written now is
    // heard only after its start-up delay: that much of the pause has passed
    // or will pass anyway.
    const SteadyClock::duration quiet = clock_.Now() - drained_at_ + start_delay_;
    silence = std::max<int64_t>(0, silence - SamplesIn(quiet));
  }
  held_silence_ = 0;
  if (!WriteSilence(silence)) return false;
  const size_t end = EndOfSound(samples, count);
  if (!WriteSamples(samples + start, end - start)) return false;
  held_silence_ = static_cast<int64_t>(count - end);
  return true;
}

bool Player::FinishText() {
  if (!output_) return false;
  if (written_since_drain_ == 0) return true;
  bool ok;
  {
    OutputCall call(*this);
    ok = output_->Drain();
  }
  if (!ok) return false;
  drained_at_ = clock_.Now();
  drained_through_ = written_;
  // A text that took much longer than its length (the server stalled, or
  // the program was stopped) says nothing about the stream's delay.
  const SteadyClock::duration late = drained_at_ - first_write_at_ - LengthOf(written_since_drain_);
  if (late <= bounds_.longest_start_delay) {
    delays_[delays_measured_++ % kDelaySamples] = std::max(late, SteadyClock::duration::zero());
    const size_t known = std::min(delays_measured_, kDelaySamples);
    start_delay_ = *std::min_element(delays_.begin(), delays_.begin() + known);
  }
  written_since_drain_ = 0;
  return true;
}

void Player::AbandonText() {
  held_silence_ = 0;
  if (!output_) return;
  {
    OutputCall call(*this);
    output_->Flush();
  }
  // Whatever was still queued is gone; the stream counts as quiet from now.
  drained_at_ = clock_.Now();
  written_since_drain_ = 0;
}

void Player::Close() {
  OutputCall call(*this);
  output_.reset();
  held_silence_ = 0;
}

bool Player::Reconnect() {
  Close();
  RunningTime waited(clock_.Now(), bounds_.longest_running_step);
  for (;;) {
    if (OpenOnce(open_)) return true;
    if (waited.Advance(clock_.Now()) >= bounds_.reconnect_window) return false;
    clock_.Sleep(bounds_.reconnect_interval);
  }
}

bool Player::WriteSamples(const int16_t* samples, size_t count) {
  if (count == 0) return true;
  if (written_since_drain_ == 0) first_write_at_ = clock_.Now();
  bool ok;
  {
    OutputCall call(*this);
    ok = output_->Write(samples, count);
  }
  written_since_drain_ += static_cast<int64_t>(count);
  if (ok) written_ += static_cast<int64_t>(count);
  return ok;
}

bool Player::WriteSilence(int64_t count) {
  static const int16_t kZeros[1024] = {};
  while (count > 0) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(count, 1024));
    if (!WriteSamples(kZeros, n)) return false;
    count -= static_cast<int64_t>(n);
  }
  return true;
}

int64_t Player::SamplesIn(SteadyClock::duration length) const {
  // Rounds down: 50 ms at 22050 Hz gives 1102 samples.
  return std::chrono::duration_cast<std::chrono::microseconds>(length).count() * sample_rate_ /
         1000000;
}

SteadyClock::duration Player::LengthOf(int64_t samples) const {
  return std::chrono::duration_cast<SteadyClock::duration>(
      std::chrono::microseconds(samples * 1000000 / std::max(sample_rate_, 1)));
}

}  // namespace voxira
