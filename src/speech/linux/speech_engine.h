#ifndef VOXIRA_SRC_SPEECH_LINUX_SPEECH_ENGINE_H_
#define VOXIRA_SRC_SPEECH_LINUX_SPEECH_ENGINE_H_

// The Linux speech engine's one worker thread: it synthesises one text at a
// time, plays it and survives a faltering sound server.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "speech/linux/player.h"
#include "speech/linux/player_clock.h"
#include "speech/linux/stall_watch.h"
#include "speech/linux/synthesizer.h"
#include "speech/linux/thread_safety.h"
#include "speech/linux/time_bounds.h"
#include "speech/linux/turn_queue.h"

namespace voxira {

class StderrSwitch;

// What a wait for a text found.
enum class WaitResult {
  kFinished,  // the text has been heard to its end
  kBusy,      // it is still on its way
  kFailed,    // it never will be: the audio output is gone
};

// How the start of the engine went.
enum class StartResult {
  kRunning,   // ready for texts
  kFailed,    // the start-up failed; the worker has ended
  kTimedOut,  // the start-up did not answer in time; the worker may still run
};

// The speaking side of the Linux engine: one worker thread that synthesises
// the text it is given and plays it.
//
// The program hands over one text and waits for it before the next (a voice
// object speaks one text, and releasing it cancels what is left of it), so
// the engine has room for one text: a slot that holds it from the moment it
// is handed over until it has been heard or cancelled. A text offered while
// the slot holds another is refused. Each text gets a number ("ticket"),
// counted from 1, so that a wait or a cancel meant for an earlier text never
// touches a later one; 0 stands for none. A text's bytes stay the caller's:
// the worker copies them a bounded piece at a time, under the lock, so that a
// cancelled text is never read again once Cancel has returned.
//
// The audio path may falter. A stream that breaks (the sound server died)
// is opened afresh and the interrupted text spoken again from the start of
// the clause that was being heard (ResumePoint). A call into the output that
// stays blocked (a stalled server) is waited out for TimeBounds::stall of
// running time, measured by the player's progress, so a stop of the program
// itself does not count. When no output comes back, or
// a stall lasts longer, the engine has failed for good: from then on every
// text not yet heard answers kFailed and no new one is taken.
//
// With a queue of turns, a text waits for its turn before its first sound is
// played, and gives it back once it has been heard, cancelled or given up.
// While it waits the stream is closed, and the worker sleeps: the looks at
// the queue are made by the caller's waits (WaitFor), which come every tenth
// of a second or so anyway. When another run asks while a text is spoken,
// the text gives up its turn at the next sentence the synthesiser marks and
// asks again to go on from there. A text whose turn was taken from it (the
// process was stopped) asks again too, and goes on from the clause that was
// being heard, as after a break.
class SpeechEngine {
 public:
  // |bounds| are the engine's; the player has been given the same. |turns|,
  // when given, must outlive the engine, and so must |stderr_switch|, which
  // gives stderr back when the engine fails.
  SpeechEngine(Synthesizer& synthesizer, Player& player, PlayerClock& clock,
               const TimeBounds& bounds, TurnQueue* turns = nullptr,
               StderrSwitch* stderr_switch = nullptr);
  // Stops and joins the worker. The worker must not be blocked in the
  // output then, nor in a start-up that timed out: destroying the engine
  // waits for it. The process's own engine is never destroyed.
  ~SpeechEngine();
  SpeechEngine(const SpeechEngine&) = delete;
  SpeechEngine& operator=(const SpeechEngine&) = delete;

  // Starts the worker with all signals blocked (they are the main thread's
  // business), runs |start_up| on it and waits at most TimeBounds::start
  // for its answer. Unless it is running, the engine is unusable; after
  // kTimedOut its worker may still be stuck in |start_up|, and ends once
  // that returns.
  StartResult Start(const std::function<bool()>& start_up) EXCLUDES(mutex_);

  // True unless the engine runs: before a start that succeeded, and once it
  // has failed for good.
  bool failed() EXCLUDES(mutex_);

  // Puts |text|, whose bytes must stay valid until the text has been heard
  // or cancelled, into the slot and returns its ticket; 0 when the engine
  // does not run or the slot holds another text.
  uint64_t Speak(std::string_view text) EXCLUDES(mutex_);

  // Waits at most |timeout| for the text |ticket| to be heard.
  WaitResult WaitFor(uint64_t ticket, SteadyClock::duration timeout) EXCLUDES(mutex_);

  // Cancels the text |ticket| and frees the slot: a text not yet begun is
  // dropped, the one being spoken stops at its next buffer. Once it returns,
  // none of its bytes is read again. A ticket that is no longer in the slot
  // changes nothing.
  void Cancel(uint64_t ticket) EXCLUDES(mutex_);

  const TimeBounds& bounds() const { return bounds_; }

  // True while the text in the slot waits for its turn.
  bool waiting_for_turn() EXCLUDES(mutex_);

  // Pieces of at most this many bytes are copied from a text at a time.
  static constexpr size_t kPieceBytes = 16 * 1024;

 private:
  // Where the engine and its slot stand. Every change is announced on
  // changed_.
  enum class State {
    kStarting,  // the worker runs the start-up; the slot is free
    kIdle,      // running; the slot is free
    kWaiting,   // the slot's text waits for the worker
    kSpeaking,  // the worker speaks the slot's text
    kHeard,     // the slot's text has been heard; the slot is free
    kStopping,  // the engine is being destroyed: the worker ends
    kFailed,    // for good: the start-up failed or timed out, or the output is gone
  };
  enum class Outcome { kHeard, kCancelled, kGone };
  struct Job {
    uint64_t ticket = 0;
    std::string_view text;
  };
  class Sink;

  void Run(std::function<bool()> start_up) EXCLUDES(mutex_);
  Outcome SpeakJob(const Job& job) EXCLUDES(mutex_);
  Outcome PlayJob(const Job& job) EXCLUDES(mutex_);
  // Waits for the turn, with the stream closed when it has to wait; false
  // when the text was stopped meanwhile.
  bool TakeTurn() EXCLUDES(mutex_);
  void GiveBackTurn();
  // Ends the engine for good.
  void FailLocked() REQUIRES(mutex_);
  // True when the engine runs, whatever the slot holds.
  bool RunningLocked() const REQUIRES(mutex_);
  // True once the worker should let the text it speaks go.
  bool StoppedLocked() const REQUIRES(mutex_) { return state_ != State::kSpeaking; }

  Synthesizer& synthesizer_;
  Player& player_;
  PlayerClock& clock_;
  const TimeBounds bounds_;

  Mutex mutex_;
  CondVar changed_;
  State state_ GUARDED_BY(mutex_) = State::kStarting;
  // The text in the slot; ticket 0 when it holds none.
  Job job_ GUARDED_BY(mutex_);
  uint64_t last_ticket_ GUARDED_BY(mutex_) = 0;
  StallWatch stall_watch_ GUARDED_BY(mutex_);
  // While this is set the worker waits for its turn, and the queue is the
  // waiters' to look at; otherwise it is the worker's.
  bool queued_ GUARDED_BY(mutex_) = false;
  TurnQueue* const turns_;
  StderrSwitch* const stderr_switch_;

  // The worker's own, used without the lock.
  std::string piece_;
  bool holding_turn_ = false;
  std::thread worker_;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_SPEECH_ENGINE_H_
