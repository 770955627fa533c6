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
        start_(start),
        resume_(start, engine.player_.SamplesIn(engine.bounds_.longest_repeat)),
        offsets_(std::string_view()) {}

  // The synthesis of |piece|, which begins at byte |offset| of the text, is
  // about to start. It begins a clause of its own.
  void BeginPiece(std::string_view piece, size_t offset) {
    offsets_ = CharacterOffsets(piece);
    piece_ = piece;
    piece_offset_ = offset;
    clause_begins_ = true;
    words_.clear();
  }

  void OnMark(TextMark mark, size_t character) override {
    if (mark == TextMark::kSentence) {
      sentence_at_ = piece_offset_ + offsets_.ByteOffset(character);
    }
    if (mark != TextMark::kWord) {
      clause_begins_ = true;
      return;
    }
    // A resume begins at the start of a word, wherever in it the
    // synthesiser put its mark.
    const size_t offset = WordStartAt(piece_, offsets_.ByteOffset(character));
    words_.push_back(Word{piece_offset_ + offset, clause_begins_});
    clause_begins_ = false;
  }

  bool OnSamples(const int16_t* samples, size_t count) override {
    if (Stopped()) return false;
    if (engine_.turns_ != nullptr && !TurnAllows(samples, count)) return false;
    if (engine_.turns_ != nullptr && !engine_.holding_turn_ && !engine_.player_.has_output()) {
      // Silence before the turn was taken, with no stream while it waited:
      // nothing to hold back.
      return true;
    }
    if (!engine_.player_.Play(samples, count)) {
      broken = true;
      return false;
    }
    if (engine_.holding_turn_) engine_.turns_->Played();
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

  // After a yield: the byte of the text to go on from.
  size_t yield_offset() const { return yield_offset_; }

  // After a break: the byte of the text to speak it again from.
  size_t ResumeOffset() {
    resume_.Heard(engine_.player_.heard());
    return resume_.Offset();
  }

  bool broken = false;
  // The text gave its turn up at a sentence, or lost it.
  bool yielded = false;
  bool lost = false;

 private:
  // Whether these samples may be played as far as the turn goes: takes the
  // turn before the first sound, and gives it up at a sentence when
  // another run waits.
  bool TurnAllows(const int16_t* samples, size_t count) {
    TurnQueue& turns = *engine_.turns_;
    if (!engine_.holding_turn_) {
      // Silence alone needs no turn: the player only holds it back.
      if (std::all_of(samples, samples + count, [](int16_t s) { return s == 0; })) return true;
      sentence_at_ = kNone;
      return engine_.TakeTurn();
    }
    if (turns.Lost()) {
      lost = true;
      return false;
    }
    if (sentence_at_ != kNone) {
      const size_t at = sentence_at_;
      sentence_at_ = kNone;
      // Not at the sentence this stretch of speaking began with: each turn
      // plays at least one sentence.
      if (at > start_ && turns.Wanted()) {
        yielded = true;
        yield_offset_ = at;
        return false;
      }
    }
    return true;
  }

  static constexpr size_t kNone = static_cast<size_t>(-1);

  struct Word {
    size_t offset;
    bool begins_clause;
  };

  SpeechEngine& engine_;
  const size_t start_;
  ResumePoint resume_;
  CharacterOffsets offsets_;
  std::string_view piece_;
  size_t piece_offset_ = 0;
  bool clause_begins_ = true;
  // Where the sentence marked last begins, until the samples after the mark
  // come; kNone when none is pending.
  size_t sentence_at_ = kNone;
  size_t yield_offset_ = 0;
  // Words reached in the samples not yet played.
  std::vector<Word> words_;
};

SpeechEngine::SpeechEngine(Synthesizer& synthesizer, Player& player, PlayerClock& clock,
                           const TimeBounds& bounds, TurnQueue* turns, StderrSwitch* stderr_switch)
    : synthesizer_(synthesizer),
      player_(player),
      clock_(clock),
      bounds_(bounds),
      stall_watch_(clock.Now(), bounds.longest_running_step),
      turns_(turns),
      stderr_switch_(stderr_switch) {}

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
    if (queued_ && turns_->Look(now) != TurnQueue::Standing::kWaiting) {
      queued_ = false;
      changed_.NotifyAll();
    }
    if (now >= until) return WaitResult::kBusy;
    changed_.WaitUntil(mutex_, SteadyClock::now() + std::min<SteadyClock::duration>(
                                                        until - now, bounds_.stall_look));
  }
}

bool SpeechEngine::waiting_for_turn() {
  MutexLock lock(mutex_);
  return queued_;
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
  if (stderr_switch_ != nullptr) stderr_switch_->Restore();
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
  // While the program probes the engine and hands over its first text.
  if (started) synthesizer_.WarmUp();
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

bool SpeechEngine::TakeTurn() {
  const TurnQueue::Standing standing = turns_->Ask(clock_.Now());
  if (standing == TurnQueue::Standing::kWaiting) {
    // A run that waits keeps nothing open on the sound server.
    player_.Close();
    QuietExitOnSignals quiet_exit;
    MutexLock lock(mutex_);
    queued_ = true;
    while (queued_ && !StoppedLocked()) changed_.Wait(mutex_);
    if (queued_) {
      queued_ = false;
      turns_->GiveBack();
      return false;
    }
  }
  // A queue that cannot be used lets the text speak at once.
  holding_turn_ = true;
  // After a wait the first play finds the stream closed, as after a break:
  // a new one is opened and the text goes on from where this stretch began.
  return true;
}

void SpeechEngine::GiveBackTurn() {
  if (!holding_turn_) return;
  holding_turn_ = false;
  turns_->GiveBack();
}

SpeechEngine::Outcome SpeechEngine::SpeakJob(const Job& job) {
  const Outcome outcome = PlayJob(job);
  GiveBackTurn();
  return outcome;
}

SpeechEngine::Outcome SpeechEngine::PlayJob(const Job& job) {
  size_t start = 0;
  for (;;) {
    Sink sink(*this, start);
    size_t offset = start;
    while (offset < job.text.size() && !sink.broken && !sink.yielded && !sink.lost) {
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
    if (sink.lost) {
      // Another run speaks now: what is still queued must not sound over
      // it.
      player_.AbandonText();
      start = sink.ResumeOffset();
      GiveBackTurn();
      continue;
    }
    if (sink.yielded && player_.FinishText()) {
      start = sink.yield_offset();
      GiveBackTurn();
      continue;
    }
    if (sink.yielded) sink.broken = true;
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
