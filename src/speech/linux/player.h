#ifndef VOXIRA_SRC_SPEECH_LINUX_PLAYER_H_
#define VOXIRA_SRC_SPEECH_LINUX_PLAYER_H_

// The player: the samples of one text after another on an audio output,
// with the rhythm of a reading kept across texts.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "speech/linux/audio_output.h"
#include "speech/linux/player_clock.h"
#include "speech/linux/time_bounds.h"

namespace voxira {

// Plays the samples of one text after another on an audio output, and keeps
// the rhythm of a reading in one go across texts: the silence at the end of a
// text (the synthesiser's sentence pause) is held back, and played in front
// of the next text only as far as the time since the last sound has not
// already made up for it. The last text of a run thus ends without a
// trailing pause, and the pause between two texts is the synthesiser's own,
// whatever the delay between them. Used from one thread; only progress() and
// in_output_call() may be read from others.
class Player {
 public:
  Player(AudioOutputOpener open, PlayerClock& clock, const TimeBounds& bounds);

  // Opens the first stream, for samples at |sample_rate| Hz, with |first|
  // when given, else as every later one: one attempt, so that a missing
  // output is reported at once. False when none could be opened.
  bool Open(int sample_rate, const AudioOutputOpener& first = nullptr);

  // Plays samples of the current text, blocking at the pace of playback.
  // False when the stream has broken.
  bool Play(const int16_t* samples, size_t count);

  // Ends the current text and returns once all its sound has been heard.
  // False when the stream broke on the way.
  bool FinishText();

  // Drops what is left of the current text's sound.
  void AbandonText();

  // Closes the stream, for a time in which the player is not to use the
  // sound server at all. Reconnect opens a new one.
  void Close();
  bool has_output() const { return output_ != nullptr; }

  // After a break: opens a new stream, trying again every
  // reconnect_interval for reconnect_window of running time. False when no
  // output came back; the player then has none.
  bool Reconnect();

  // Samples written to the current stream since it was opened, and how
  // many of them have surely been heard: all but what the output may still
  // hold, all of them once it has drained.
  int64_t written() const { return written_; }
  int64_t heard() const;

  // The number of samples that last |length|.
  int64_t SamplesIn(SteadyClock::duration length) const;

  // Advances whenever a call into the audio output returns.
  uint64_t progress() const { return progress_.load(); }
  // True while a call into the audio output (or an opening) is under way.
  bool in_output_call() const { return in_output_call_.load(); }

 private:
  // Marks a call into the output for the watchdog.
  class OutputCall;

  bool OpenOnce(const AudioOutputOpener& open);
  bool WriteSamples(const int16_t* samples, size_t count);
  bool WriteSilence(int64_t count);
  SteadyClock::duration LengthOf(int64_t samples) const;

  const AudioOutputOpener open_;
  int sample_rate_ = 0;
  PlayerClock& clock_;
  const TimeBounds bounds_;
  std::unique_ptr<AudioOutput> output_;

  // Silent samples seen but not yet played.
  int64_t held_silence_ = 0;
  // When the stream last played everything written (drained, flushed or
  // new): when nothing has been written since, the next sound starts after
  // a gap of silence.
  SteadyClock::time_point drained_at_;
  // Samples written since the stream last ran dry, and when the first was.
  int64_t written_since_drain_ = 0;
  SteadyClock::time_point first_write_at_;
  // How much later than its written length a drain returns: the stream's
  // start-up delay and the drain's own latency. Measured on every text, and
  // taken as the least of the last kDelaySamples measures on this stream: a
  // text whose sound ran dry for a moment (the machine was busy and the
  // synthesis fell behind) drains later by as long, which says nothing about
  // the stream, and would cut the next pause short by as much.
  static constexpr size_t kDelaySamples = 8;
  SteadyClock::duration start_delay_ = SteadyClock::duration::zero();
  std::array<SteadyClock::duration, kDelaySamples> delays_{};
  size_t delays_measured_ = 0;
  // Counts for written() and heard() on the current stream: every sample
  // written, those up to the last drain, and what the output may hold.
  int64_t written_ = 0;
  int64_t drained_through_ = 0;
  int64_t longest_queue_ = 0;

  std::atomic<uint64_t> progress_{0};
  std::atomic<bool> in_output_call_{false};
};

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_PLAYER_H_
