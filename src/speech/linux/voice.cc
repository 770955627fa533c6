// The Linux speech engine: flite speaks English and espeak-ng every other
// language (language_synthesizer, flite_synthesizer, espeak_synthesizer), the
// player plays through libpulse or pcaudiolib and keeps the rhythm (player,
// audio_output), and the engine's one worker thread ties them together and
// survives a faltering sound server (speech_engine).
//
// espeak-ng runs in its synchronous mode: the synthesis call hands each
// buffer of samples to a callback, which writes it to the audio stream. A
// write blocks while the stream's buffer is full, so synthesis runs just
// ahead of playback and a long text starts to sound at once. The library's
// own playback modes are not used: without an audio device its asynchronous
// playback hangs and its synchronisation call never returns.
//
// The library keeps global state and is not thread-safe, so the process has
// one engine, started at the first voice object, and every library call is
// made on its one worker thread. The audio stream stays open from one text
// to the next (a new one is opened only after the sound server broke it),
// which keeps the creation of a voice object after the first one cheap: a
// voice object is a handle that hands over a text and waits for it.

#include "speech/linux/voice.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "speech/linux/audio_output.h"
#include "speech/linux/language_synthesizer.h"
#include "speech/linux/player.h"
#include "speech/linux/player_clock.h"
#include "speech/linux/pulse_output.h"
#include "speech/linux/quiet_stderr.h"
#include "speech/linux/speech_engine.h"
#include "speech/linux/thread_safety.h"
#include "speech/linux/time_bounds.h"
#include "speech/linux/turn_queue.h"

namespace voxira {

namespace {

// Under a limit of this many open descriptors (ulimit -n) the stream is
// opened after the voice has loaded, not beside it. The sound server's
// connection and the voice's files together may then need more than the
// process may have, and which of them goes short would depend on the
// threads' timing: a voice file that espeak-ng cannot open is the one
// failure it does not come back from.
constexpr rlim_t kDescriptorsForBoth = 64;

bool DescriptorsAreScarce() {
  struct rlimit limit {};
  return getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < kDescriptorsForBoth;
}

// The sample rate of the first stream, handed from the thread that starts
// the synthesiser to the one that opens the stream: 0 when there is none.
class RateHandoff {
 public:
  // The first call counts.
  void Set(int sample_rate) EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    if (rate_ >= 0) return;
    rate_ = sample_rate;
    known_.NotifyAll();
  }

  int Wait() EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    while (rate_ < 0) known_.Wait(mutex_);
    return rate_;
  }

 private:
  Mutex mutex_;
  CondVar known_;
  int rate_ GUARDED_BY(mutex_) = -1;
};

// Starts the synthesiser and opens the player's first stream. The stream is
// opened on a thread of its own while the library loads its voice: both
// take a few milliseconds, and the first sound waits for both. flite tells
// its rate only once its library has loaded, which takes about as long as
// the connection to the sound server: that connection is made meanwhile,
// and the stream opened on it once the rate is known. espeak-ng tells its
// rate sooner, after a stream of its own has come and gone, and the
// connection is made only then.
bool StartParts(LanguageSynthesizer& synthesizer, Player& player, StderrSwitch& stderr_switch) {
  // One scope for both threads, so that neither gives stderr back while the
  // other still works.
  QuietStderr quiet(stderr_switch);
  if (quiet.out_of_descriptors()) return false;
  bool opened = false;
  RateHandoff handoff;
  std::thread opener;
  // Its loop is started here, before the library loads; the connection is
  // made on the opener's thread.
  std::unique_ptr<PulseConnection> early;
  if (!DescriptorsAreScarce()) {
    if (synthesizer.TriesFlite()) early = StartPulseConnection();
    try {
      opener = std::thread([&opened, &player, &handoff, &stderr_switch, &early] {
        std::unique_ptr<PulseConnection> connection = std::move(early);
        // One that failed takes no stream: the output is then looked for
        // on ALSA, as without a server.
        if (connection) connection->Connect();
        const int sample_rate = handoff.Wait();
        if (sample_rate <= 0) return;
        opened = player.Open(sample_rate, [&connection, &stderr_switch](int rate) {
          return OpenAudioOutput(rate, stderr_switch, std::move(connection));
        });
      });
    } catch (const std::system_error&) {
    }
  }
  const bool started = synthesizer.Start([&handoff](int sample_rate) { handoff.Set(sample_rate); });
  handoff.Set(0);
  if (opener.joinable()) opener.join();
  // Opened after the voice when descriptors are scarce, when no thread could
  // be had for it, or when the two together needed more descriptors than the
  // process may have: the voice's files are closed by now.
  if (started && !opened) opened = player.Open(synthesizer.sample_rate());
  return started && opened;
}

// Starts the process's engine with |bounds|. Null when the synthesisers
// cannot start or no audio output can be opened.
//
// The engine is never destroyed: at exit the worker may still be blocked
// inside the audio library, and tearing its state down under it would be
// unsafe. The process's end closes the connection to the sound server, which
// then drops the stream.
SpeechEngine* StartEngine(const TimeBounds& bounds) {
  // The process's stderr, for every part that starts or reconnects a library.
  std::unique_ptr<StderrSwitch> stderr_switch(new (std::nothrow) StderrSwitch());
  if (!stderr_switch) return nullptr;
  StderrSwitch* const quiet = stderr_switch.get();
  std::unique_ptr<LanguageSynthesizer> synthesizer(new (std::nothrow) LanguageSynthesizer(*quiet));
  std::unique_ptr<Player> player(new (std::nothrow) Player(
      [quiet](int sample_rate) { return OpenAudioOutput(sample_rate, *quiet); },
      PlayerClock::Real(), bounds));
  if (!synthesizer || !player) return nullptr;
  // Without a queue the engine speaks without turns.
  std::unique_ptr<TurnQueue> turns = TurnQueue::ForUser(bounds);
  std::unique_ptr<SpeechEngine> candidate(new (std::nothrow) SpeechEngine(
      *synthesizer, *player, PlayerClock::Real(), bounds, turns.get(), quiet));
  if (!candidate) return nullptr;
  LanguageSynthesizer* const synth = synthesizer.get();
  Player* const play = player.get();
  const StartResult result =
      candidate->Start([synth, play, quiet] { return StartParts(*synth, *play, *quiet); });
  if (result == StartResult::kFailed) return nullptr;  // all of it is freed: the worker has ended
  // Kept for the life of the process: the engine runs, or its worker is
  // still blocked in the libraries and may yet touch them.
  stderr_switch.release();
  synthesizer.release();
  player.release();
  turns.release();
  SpeechEngine* const kept = candidate.release();
  return result == StartResult::kRunning ? kept : nullptr;
}

// Starts the engine at its first voice object, with its time bounds, and
// keeps the answer: an engine that could not start is not tried again.
class EspeakVoiceFactory : public VoiceFactory {
 public:
  explicit EspeakVoiceFactory(const TimeBounds& bounds) : bounds_(bounds) {}

  std::unique_ptr<Voice> CreateVoice() override {
    if (!tried_) {
      tried_ = true;
      engine_ = StartEngine(bounds_);
    }
    if (engine_ == nullptr || engine_->failed()) return nullptr;
    return std::unique_ptr<Voice>(new (std::nothrow) EspeakVoice(*engine_));
  }

 private:
  const TimeBounds bounds_;
  bool tried_ = false;
  // Kept for the life of the process once started (see StartEngine).
  SpeechEngine* engine_ = nullptr;
};

}  // namespace

std::unique_ptr<VoiceFactory> VoiceFactory::Create() {
  return std::unique_ptr<VoiceFactory>(new EspeakVoiceFactory(TimeBounds()));
}

}  // namespace voxira
