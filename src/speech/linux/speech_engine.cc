// The engine's worker: a text cut into pieces, synthesised and played,
// spoken again after a break from the clause being heard.

#include "speech/linux/speech_engine.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <new>
#include <system_error>
#include <vector>

#include "speech/linux/character_offsets.h"
#include "speech/linux/quiet_stderr.h"
#include "speech/linux/resume_point.h"
#include "speech/linux/text_pieces.h"

namespace voxira {

// Takes the samples of the text being spoken to the player, and stops the
// synthesis when the text is cancelled or the stream breaks. Keeps track of
// the words heard, so that a text cut off by a broken stream can go on
// where it was.
class SpeechEngine::Sink : public SampleSink {
 public:
  Sink(SpeechEngine& engine, size_t start)
      : engine_(engine),
        resume_(start, engine.player_.SamplesIn(engine.bounds_.longest_repeat)),
        offsets_(std::string_view()) {}

  // The synthesis of |piece|, which begins at byte |offset| of the text, is
  // about to start. It begins a clause of its own.
  void BeginPiece(std::string_view piece, size_t offset) {
    offsets_ = CharacterOffsets(piece);
    piece_offset_ = offset;
    clause_begins_ = true;
    words_.clear();
  }

  void OnMark(TextMark mark, size_t character) override {
    if (mark != TextMark::kWord) {
      clause_begins_ = true;
      return;
    }
    words_.push_back(Word{piece_offset_ + offsets_.ByteOffset(character), clause_begins_});
    clause_begins_ = false;
  }

  bool OnSamples(const int16_t* samples, size_t count) override {
    if (Stopped()) return false;
    if (!engine_.player_.Play(samples, count)) {
      broken = true;
      return false;
    }
    // The sound before these words has all been written now.
    for (const Word& word : words_) {
      resume_.AddWord(word.offset, word.begins_clause, engine_.player_.written());
    }
    words_.clear();
    resume_.Heard(engine_.player_.heard());
    return !Stopped();
  }

  bool Stopped() EXCLUDES(engine_.mutex_) {
    MutexLock lock(engine_.mutex_);
    return engine_.StoppedLocked();
  }

  // After a break: the byte of the text to speak it again from.
  size_t ResumeOffset() {
    resume_.Heard(engine_.player_.heard());
    return resume_.Offset();
  }

  bool broken = false;

 private:
  struct Word {
    size_t offset;
    bool begins_clause;
  };

  SpeechEngine& engine_;
  ResumePoint resume_;
  CharacterOffsets offsets_;
  size_t piece_offset_ = 0;
  bool clause_begins_ = true;
  // Words reached in the samples not yet played.
  std::vector<Word> words_;
};

SpeechEngine::SpeechEngine(Synthesizer& synthesizer, Player& player, PlayerClock& clock,
                           const TimeBounds& bounds)
    : synthesizer_(synthesizer),
      player_(player),
      clock_(clock),
      bounds_(bounds),
      stall_watch_(clock.Now(), bounds.longest_running_step) {}

SpeechEngine::~SpeechEngine() {
  {
    MutexLock lock(mutex_);
    state_ = State::kStopping;
    changed_.NotifyAll();
  }
  if (worker_.joinable()) worker_.join();
}

StartResult SpeechEngine::Start(const std::function<bool()>& start_up) {
  // A thread starts with the signal mask of its creator: blocking them here,
  // before it exists, leaves no moment in which a signal (and a handler of
  // the main thread) could land on it. Its own threads, the sound server
  // client's among them, inherit the mask.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  bool created = true;
  try {
    worker_ = std::thread(&SpeechEngine::Run, this, start_up);
  } catch (const std::system_error&) {
    created = false;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  {
    MutexLock lock(mutex_);
    if (!created) {
      state_ = State::kFailed;
      return StartResult::kFailed;
    }
    const SteadyClock::time_point deadline = SteadyClock::now() + bounds_.start;
    while (state_ == State::kStarting && changed_.WaitUntil(mutex_, deadline)) {
    }
    if (state_ == State::kStarting) {
      // The worker stays blocked in the libraries and is not waited for
      // here; should it ever get through, it finds the engine failed and
      // ends.
      FailLocked();
      return StartResult::kTimedOut;
    }
    if (state_ != State::kFailed) return StartResult::kRunning;
  }
  worker_.join();
  return StartResult::kFailed;
}

bool SpeechEngine::RunningLocked() const {
  return state_ != State::kStarting && state_ != State::kStopping && state_ != State::kFailed;
}

bool SpeechEngine::failed() {
  MutexLock lock(mutex_);
  return !RunningLocked();
}

uint64_t SpeechEngine::Speak(std::string_view text) {
  MutexLock lock(mutex_);
  if (state_ != State::kIdle && state_ != State::kHeard) return 0;
  job_ = Job{++last_ticket_, text};
  state_ = State::kWaiting;
  changed_.NotifyAll();
  return job_.ticket;
}

WaitResult SpeechEngine::WaitFor(uint64_t ticket, SteadyClock::duration timeout) {
  MutexLock lock(mutex_);
  const SteadyClock::time_point until = clock_.Now() + timeout;
  for (;;) {
    // A text that left the slot unheard was cancelled, or the engine failed.
    if (ticket == 0 || ticket != job_.ticket) return WaitResult::kFailed;
    if (state_ == State::kHeard) return WaitResult::kFinished;
    if (state_ != State::kWaiting && state_ != State::kSpeaking) return WaitResult::kFailed;
    const SteadyClock::time_point now = clock_.Now();
    if (stall_watch_.Stalled(player_.progress(), player_.in_output_call(), now, bounds_.stall)) {
      // The worker stays blocked in the output; should the call ever
      // return, it finds the engine failed and ends.
      FailLocked();
      return WaitResult::kFailed;
    }
    if (now >= until) return WaitResult::kBusy;
    changed_.WaitUntil(mutex_, SteadyClock::now() + std::min<SteadyClock::duration>(
                                                        until - now, bounds_.stall_look));
  }
}

void SpeechEngine::Cancel(uint64_t ticket) {
  MutexLock lock(mutex_);
  if (ticket == 0 || ticket != job_.ticket || !RunningLocked()) return;
  job_ = Job();
  state_ = State::kIdle;
}

void SpeechEngine::FailLocked() {
  if (state_ == State::kFailed) return;
  // A start-up or a reconnection stuck in the libraries may still have
  // stderr silenced; the failure is about to be reported there.
  RestoreStderr();
  state_ = State::kFailed;
  job_ = Job();
  changed_.NotifyAll();
}

void SpeechEngine::Run(std::function<bool()> start_up) {
  // Memory that runs out on this thread fails the start, or ends the engine
  // for good, as a missing audio output does; it must not end the process.
  bool started = false;
  try {
    started = start_up();
  } catch (const std::bad_alloc&) {
  }
  {
    MutexLock lock(mutex_);
    if (state_ == State::kStarting) state_ = started ? State::kIdle : State::kFailed;
    changed_.NotifyAll();
  }
  for (;;) {
    Job job;
    {
      MutexLock lock(mutex_);
      while (state_ != State::kWaiting && RunningLocked()) changed_.Wait(mutex_);
      if (state_ != State::kWaiting) return;
      job = job_;
      state_ = State::kSpeaking;
    }
    Outcome outcome = Outcome::kGone;
    try {
      outcome = SpeakJob(job);
    } catch (const std::bad_alloc&) {
    }
    MutexLock lock(mutex_);
    // Only the worker makes the state kSpeaking, and only for the slot's
    // text; a cancel has made it kIdle, and perhaps a new text kWaiting.
    if (outcome == Outcome::kHeard && state_ == State::kSpeaking) state_ = State::kHeard;
    if (outcome == Outcome::kGone) FailLocked();
    changed_.NotifyAll();
  }
}

SpeechEngine::Outcome SpeechEngine::SpeakJob(const Job& job) {
  size_t start = 0;
  for (;;) {
    Sink sink(*this, start);
    size_t offset = start;
    while (offset < job.text.size() && !sink.broken) {
      {
        MutexLock lock(mutex_);
        // A job once stopped stays stopped, so the sink tells so below too.
        if (StoppedLocked()) break;
        const std::string_view rest = job.text.substr(offset);
        const size_t length = NextPieceLength(rest, kPieceBytes);
        CopyPiece(rest.substr(0, length), &piece_);
        sink.BeginPiece(piece_, offset);
        offset += length;
      }
      // A piece the library cannot take is passed over; the rest still
      // counts.
      synthesizer_.Synthesize(piece_.c_str(), piece_.size(), sink);
    }
    if (!sink.broken) {
      if (sink.Stopped()) {
        player_.AbandonText();
        return Outcome::kCancelled;
      }
      if (player_.FinishText()) return Outcome::kHeard;
    }
    if (sink.Stopped()) return Outcome::kCancelled;
    // The stream broke: the text is spoken again on a new one, from the
    // clause (or word) that was being heard.
    start = sink.ResumeOffset();
    if (!player_.Reconnect()) return Outcome::kGone;
  }
}

}  // namespace voxira
