// The Linux speech engine: espeak-ng synthesises, pcaudiolib plays.
//
// espeak-ng runs in its synchronous retrieval mode: the synthesis call hands
// each buffer of samples to a callback, which writes it to the audio stream.
// A write blocks while the stream's buffer is full, so synthesis runs just
// ahead of playback and a long text starts to sound at once. The library's
// own playback modes are not used: without an audio device its asynchronous
// playback hangs and its synchronisation call never returns.
//
// The library keeps global state and is not thread-safe, so the process has
// one engine, started at the first voice object, and every library call is
// made on its one worker thread. The audio stream stays open for the life of
// the process, which keeps the creation of a voice object after the first one
// cheap: a voice object is a handle that queues texts and waits for them.

#include <espeak-ng/espeak_ng.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "speech/audio_output_posix.h"
#include "speech/voice.h"
#include "speech/voice_language_posix.h"

namespace voxira {

namespace {

using Clock = std::chrono::steady_clock;

// The voice of espeak-ng's own command-line reader, so that both sound alike.
constexpr char kVoiceName[] = "en";
// Length of the sample buffers handed to the callback: short enough that a
// stop takes effect quickly, long enough that writes stay cheap.
constexpr int kBufferMs = 50;
// Bound on starting the engine and opening the audio stream. A server that
// accepts the connection and then never answers must not hang the program.
constexpr auto kStartTimeout = std::chrono::seconds(3);
// A text is given up when its audio makes no progress for this long past the
// moment it should have finished playing: a stalled server or a write that
// never returns then costs a few seconds instead of the whole run.
constexpr auto kStallGrace = std::chrono::seconds(4);

// Redirects the process's stderr to /dev/null while it lives. The speech and
// audio libraries print their own diagnostics while they start (espeak-ng's
// "error:" lines, the sound server client's warnings); the program reports a
// failed start in its own words. Nothing else writes to stderr meanwhile: the
// only other thread is the one waiting for the start to finish.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// espeak-ng takes NUL-terminated text; a NUL inside the text becomes a space
// so that it cannot cut the rest off.
std::string WithoutNulBytes(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\0', ' ');
  return out;
}

// Texts are numbered in the order they are handed over ("tickets"), starting
// at 1; 0 stands for none. The worker speaks them in that order, so a text is
// finished once everything up to its number is.
class SpeechEngine {
 public:
  // The process's engine, started by the first call. Null when espeak-ng
  // cannot start or no audio output can be opened; that answer is kept.
  static SpeechEngine* Get();

  // Queues |text| and returns its ticket, or 0 when it was dropped because
  // the audio output is stalled.
  uint64_t Enqueue(std::string text);

  // Waits at most |timeout| for |ticket| to finish. Returns true once it has
  // been played, cancelled or given up on as stalled.
  bool WaitFor(uint64_t ticket, Clock::duration timeout);

  // Cancels every text up to and including |ticket|: queued ones are dropped,
  // the one being spoken stops at its next buffer.
  void Cancel(uint64_t ticket);

 private:
  enum class State { kStarting, kRunning, kFailed };

  SpeechEngine() = default;

  void Run();
  bool StartLibraries();
  void Speak(const std::string& text);
  int OnSamples(const short* samples, int count);
  static int OnSynth(short* samples, int count, espeak_EVENT* events);

  // The ...Locked helpers need mutex_ held.
  bool DoneLocked(uint64_t ticket) const {
    return ticket <= finished_through_ || ticket <= cancelled_through_;
  }
  bool CurrentCancelledLocked() const { return current_ != 0 && current_ <= cancelled_through_; }
  // The moment from which the text being spoken counts as stalled.
  Clock::time_point StallDeadlineLocked() const {
    if (current_ == 0) return Clock::time_point::max();
    return std::max(last_progress_, audio_end_) + kStallGrace;
  }

  // Guards everything below up to the worker's own members.
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable state_changed_;
  State state_ = State::kStarting;
  std::deque<std::pair<uint64_t, std::string>> queue_;
  uint64_t last_ticket_ = 0;
  uint64_t current_ = 0;  // the text being spoken, 0 while idle
  uint64_t finished_through_ = 0;
  uint64_t cancelled_through_ = 0;
  Clock::time_point last_progress_;  // the last time a write returned
  Clock::time_point audio_end_;      // when the audio written so far should end

  // The worker's own.
  AudioOutput audio_;
  int sample_rate_ = 0;
  bool audio_broken_ = false;

  static SpeechEngine* instance_;
};

SpeechEngine* SpeechEngine::instance_ = nullptr;

SpeechEngine* SpeechEngine::Get() {
  // The engine is never destroyed: at exit its worker may still be blocked
  // inside the audio library, and tearing its state down under it would be
  // unsafe. The process's end closes the connection to the sound server,
  // which then drops the stream.
  static SpeechEngine* const engine = []() -> SpeechEngine* {
    SpeechEngine* candidate = new (std::nothrow) SpeechEngine();
    if (candidate == nullptr) return nullptr;
    instance_ = candidate;
    QuietStderr quiet;
    try {
      std::thread(&SpeechEngine::Run, candidate).detach();
    } catch (const std::system_error&) {
      return nullptr;
    }
    std::unique_lock<std::mutex> lock(candidate->mutex_);
    const bool settled = candidate->state_changed_.wait_for(
        lock, kStartTimeout, [candidate] { return candidate->state_ != State::kStarting; });
    if (!settled) {
      // The worker stays blocked in the libraries; should it ever get
      // through, it will not take up work.
      candidate->state_ = State::kFailed;
      return nullptr;
    }
    return candidate->state_ == State::kRunning ? candidate : nullptr;
  }();
  return engine;
}

uint64_t SpeechEngine::Enqueue(std::string text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Clock::now() >= StallDeadlineLocked()) return 0;
  const uint64_t ticket = ++last_ticket_;
  queue_.emplace_back(ticket, std::move(text));
  work_ready_.notify_one();
  return ticket;
}

bool SpeechEngine::WaitFor(uint64_t ticket, Clock::duration timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  const Clock::time_point until = Clock::now() + timeout;
  for (;;) {
    if (DoneLocked(ticket)) return true;
    const Clock::time_point now = Clock::now();
    const Clock::time_point stall = StallDeadlineLocked();
    if (now >= stall) {
      // Abandon the stuck text and everything queued before this one.
      cancelled_through_ = std::max(cancelled_through_, ticket);
      return true;
    }
    if (now >= until) return false;
    state_changed_.wait_until(lock, std::min(until, stall));
  }
}

void SpeechEngine::Cancel(uint64_t ticket) {
  std::lock_guard<std::mutex> lock(mutex_);
  cancelled_through_ = std::max(cancelled_through_, ticket);
}

void SpeechEngine::Run() {
  // Signals are left to the main thread, so that a handler installed there
  // never runs on this one.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);

  const bool started = StartLibraries();
  std::unique_lock<std::mutex> lock(mutex_);
  if (state_ == State::kStarting) state_ = started ? State::kRunning : State::kFailed;
  state_changed_.notify_all();
  if (state_ != State::kRunning) return;

  for (;;) {
    work_ready_.wait(lock, [this] { return !queue_.empty(); });
    std::pair<uint64_t, std::string> job = std::move(queue_.front());
    queue_.pop_front();
    if (job.first <= cancelled_through_) continue;
    current_ = job.first;
    last_progress_ = audio_end_ = Clock::now();
    lock.unlock();
    Speak(job.second);
    lock.lock();
    finished_through_ = std::max(finished_through_, current_);
    current_ = 0;
    state_changed_.notify_all();
  }
}

bool SpeechEngine::StartLibraries() {
  espeak_ng_InitializePath(nullptr);
  espeak_ng_ERROR_CONTEXT context = nullptr;
  const espeak_ng_STATUS status = espeak_ng_Initialize(&context);
  espeak_ng_ClearErrorContext(&context);
  if (status != ENS_OK) return false;
  if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, kBufferMs, nullptr) != ENS_OK) {
    return false;
  }
  if (espeak_ng_SetVoiceByName(VoiceForUserLanguage().c_str()) != ENS_OK &&
      espeak_ng_SetVoiceByName(kVoiceName) != ENS_OK) {
    return false;
  }
  espeak_SetSynthCallback(&SpeechEngine::OnSynth);
  sample_rate_ = espeak_ng_GetSampleRate();
  return audio_.Open(sample_rate_);
}

void SpeechEngine::Speak(const std::string& text) {
  // A stream that broke (the server went away) is opened afresh for the next
  // text; when that fails too, the text is passed over in silence.
  if (audio_broken_) {
    audio_.Close();
    audio_broken_ = false;
  }
  if (!audio_.is_open() && !audio_.Open(sample_rate_)) return;

  // Bytes as they stand: UTF-8 when they are valid UTF-8, else 8-bit. The
  // size is ignored in synchronous mode; the text is NUL-terminated.
  espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_AUTO,
                       nullptr, nullptr);

  bool cancelled;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled = CurrentCancelledLocked();
    last_progress_ = Clock::now();
  }
  if (audio_broken_) return;
  if (cancelled) {
    audio_.Flush();
  } else if (!audio_.Drain()) {
    audio_broken_ = true;
  }
}

int SpeechEngine::OnSamples(const short* samples, int count) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (CurrentCancelledLocked()) return 1;
    const Clock::duration length = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(count) / sample_rate_));
    audio_end_ = std::max(audio_end_, Clock::now()) + length;
  }
  if (count > 0 && !audio_.Write(samples, static_cast<size_t>(count))) {
    audio_broken_ = true;
    return 1;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  last_progress_ = Clock::now();
  return CurrentCancelledLocked() ? 1 : 0;
}

int SpeechEngine::OnSynth(short* samples, int count, espeak_EVENT*) {
  // No samples marks the end of the synthesis; a count of zero does not.
  if (samples == nullptr) return 0;
  return instance_->OnSamples(samples, std::max(count, 0));
}

// A voice object: a handle on the engine that remembers the last text it
// handed over. Releasing it cancels whatever of its speech is still going.
class EspeakVoice : public Voice {
 public:
  explicit EspeakVoice(SpeechEngine& engine) : engine_(engine) {}
  ~EspeakVoice() override {
    if (last_ticket_ != 0) engine_.Cancel(last_ticket_);
  }

  bool Speak(std::string_view text) override {
    if (!text.empty()) {
      try {
        const uint64_t ticket = engine_.Enqueue(WithoutNulBytes(text));
        if (ticket != 0) last_ticket_ = ticket;
      } catch (const std::bad_alloc&) {
        return false;
      }
    }
    return true;
  }

  bool WaitUntilDone(int timeout_ms, bool* finished) override {
    *finished = engine_.WaitFor(last_ticket_, std::chrono::milliseconds(std::max(timeout_ms, 0)));
    return true;
  }

 private:
  SpeechEngine& engine_;
  uint64_t last_ticket_ = 0;
};

class EspeakVoiceFactory : public VoiceFactory {
 public:
  std::unique_ptr<Voice> CreateVoice() override {
    SpeechEngine* engine = SpeechEngine::Get();
    if (engine == nullptr) return nullptr;
    return std::unique_ptr<Voice>(new (std::nothrow) EspeakVoice(*engine));
  }
};

}  // namespace

std::unique_ptr<VoiceFactory> VoiceFactory::Create() {
  return std::unique_ptr<VoiceFactory>(new EspeakVoiceFactory());
}

}  // namespace voxira
