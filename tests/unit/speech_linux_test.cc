// Tests of the Linux engine's parts against fakes: the player with a fake
// audio output and a fake clock (held pauses, reconnection), the watchdog's
// running time, the pieces a text is fed in, where a broken text goes on,
// and the engine's worker with a fake synthesiser (one text at a time, a
// text spoken again after a break from the clause being heard, given up for
// good, cancelled while its bytes are being read or as it ends), the start's
// three outcomes, a voice's refused text, and stderr silenced in nested
// scopes. The time bounds are shrunken where a test shows their effect. One
// test holds espeak-ng's own word positions to the byte offsets they are
// turned into.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "speech/linux/espeak_synthesizer.h"
#include "speech/linux/espeak_voice.h"
#include "speech/linux/player.h"
#include "speech/linux/quiet_stderr.h"
#include "speech/linux/speech_engine.h"
#include "speech/linux/synthesizer.h"
#include "speech/linux/turn_queue.h"

namespace voxira {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The engine copies a text 16 KiB at a time.
constexpr size_t kPieceLimit = 16384;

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
  SteadyClock::time_point now_ = SteadyClock::time_point() + seconds(1000);
  SteadyClock::duration sleep_step_ = SteadyClock::duration::zero();
};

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
  milliseconds longest_queue{0};  // what a stream says it may hold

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

class FakeOutput : public AudioOutput {
 public:
  explicit FakeOutput(FakeAudio& audio) : audio_(audio) {}

  bool Write(const int16_t* samples, size_t count) override {
    {
      std::unique_lock<std::mutex> lock(audio_.mutex);
      audio_.unblocked.wait(lock, [this] { return !audio_.writes_block; });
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
      audio_.pace->Advance(milliseconds(static_cast<int64_t>(count) * 1000 / audio_.rate));
    }
    return true;
  }
  bool Drain() override {
    {
      std::unique_lock<std::mutex> lock(audio_.mutex);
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

AudioOutputOpener FakeAudio::Opener() {
  return [this](int) -> std::unique_ptr<AudioOutput> {
    std::lock_guard<std::mutex> lock(mutex);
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
  samples.insert(samples.end(), static_cast<size_t>(sound), 1000);
  samples.insert(samples.end(), static_cast<size_t>(silent_after), 0);
  return samples;
}

// Counts the samples of one kind ("sound" or "silence") in a log.
int Total(const std::vector<std::string>& log, const std::string& kind) {
  int total = 0;
  for (const std::string& event : log) {
    if (event.rfind(kind + " ", 0) == 0) total += std::stoi(event.substr(kind.size() + 1));
  }
  return total;
}

class PlayerTest : public ::testing::Test {
 protected:
  PlayerTest() : player(audio.Opener(), clock, TimeBounds()) { audio.pace = &clock; }

  bool PlayText(int silent_before, int sound, int silent_after) {
    const std::vector<int16_t> samples = Samples(silent_before, sound, silent_after);
    return player.Play(samples.data(), samples.size()) && player.FinishText();
  }

  FakeClock clock;
  FakeAudio audio;
  Player player;
};

TEST_F(PlayerTest, TheSilenceAtTheEndOfATextIsHeldBack) {
  ASSERT_TRUE(player.Open(1000));
  ASSERT_TRUE(PlayText(0, 500, 300));
  EXPECT_EQ(audio.Log(), (std::vector<std::string>{"open", "sound 500", "drain"}));
}

// A new stream has been quiet for as long as anyone can tell, so the first
// text's leading silence would only delay its first sound.
TEST_F(PlayerTest, TheFirstTextOnANewStreamStartsWithItsSound) {
  ASSERT_TRUE(player.Open(1000));
  ASSERT_TRUE(PlayText(12, 500, 0));
  EXPECT_EQ(audio.Log(), (std::vector<std::string>{"open", "sound 500", "drain"}));
}

// The pause between two texts is the held end pause plus the next text's
// leading silence, less the time the stream has already been quiet: the
// delay before the next text and the stream's measured start-up delay.
TEST_F(PlayerTest, ThePauseBeforeTheNextTextMakesUpWhatTheDelayLeftOver) {
  struct Case {
    int drain_latency_ms;
    int delay_ms;
    int want_silence;
  } cases[] = {
      {0, 0, 310},       // straight on: the whole pause
      {0, 100, 210},     // the delay counts as pause
      {40, 100, 170},    // so does a stream that takes 40 ms to drain
      {3000, 100, 210},  // a stall is not the stream's delay
      {0, 310, 0},       // late enough: no silence at all
      {0, 5000, 0},      // a long wait adds none either
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("drain latency " + std::to_string(c.drain_latency_ms) + " ms, delay " +
                 std::to_string(c.delay_ms) + " ms");
    FakeAudio fresh_audio;
    fresh_audio.pace = &clock;
    fresh_audio.drain_latency = milliseconds(c.drain_latency_ms);
    Player fresh(fresh_audio.Opener(), clock, TimeBounds());
    ASSERT_TRUE(fresh.Open(1000));
    const std::vector<int16_t> first = Samples(0, 1000, 300);
    ASSERT_TRUE(fresh.Play(first.data(), first.size()));
    ASSERT_TRUE(fresh.FinishText());
    clock.Advance(milliseconds(c.delay_ms));
    const std::vector<int16_t> second = Samples(10, 500, 0);
    ASSERT_TRUE(fresh.Play(second.data(), second.size()));
    const std::vector<std::string> log = fresh_audio.Log();
    EXPECT_EQ(Total(log, "silence"), c.want_silence);
    EXPECT_EQ(Total(log, "sound"), 1500);
  }
}

TEST_F(PlayerTest, SilenceInsideATextIsPlayedAsItStands) {
  ASSERT_TRUE(player.Open(1000));
  const std::vector<int16_t> part1 = Samples(0, 100, 50);
  const std::vector<int16_t> part2 = Samples(70, 100, 0);
  ASSERT_TRUE(player.Play(part1.data(), part1.size()));
  ASSERT_TRUE(player.Play(part2.data(), part2.size()));
  EXPECT_EQ(audio.Log(),
            (std::vector<std::string>{"open", "sound 100", "silence 120", "sound 100"}));
}

TEST_F(PlayerTest, HeldSilenceIsBounded) {
  ASSERT_TRUE(player.Open(1000));
  ASSERT_TRUE(PlayText(0, 10, 0));
  const std::vector<int16_t> pauses(5000, 0);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(player.Play(pauses.data(), pauses.size()));
  const std::vector<int16_t> sound = Samples(0, 10, 0);
  ASSERT_TRUE(player.Play(sound.data(), sound.size()));
  EXPECT_EQ(Total(audio.Log(), "silence"), 2000);
}

TEST_F(PlayerTest, ABrokenStreamFailsThePlayAndTheDrain) {
  ASSERT_TRUE(player.Open(1000));
  audio.writes_before_break = 0;
  const std::vector<int16_t> sound = Samples(0, 10, 0);
  EXPECT_FALSE(player.Play(sound.data(), sound.size()));
  audio.writes_before_break = -1;
  audio.drain_fails = true;
  ASSERT_TRUE(player.Reconnect());
  ASSERT_TRUE(player.Play(sound.data(), sound.size()));
  EXPECT_FALSE(player.FinishText());
}

// The program's bounds: a try every 250 ms for 30 s, a step of at most 1 s
// counted. Shrunken ones: a try every 500 ms for 2 s, or steps of 5 s.
TEST_F(PlayerTest, ReconnectTriesAgainForItsWindowOfRunningTime) {
  TimeBounds shrunken;
  shrunken.reconnect_window = seconds(2);
  shrunken.reconnect_interval = milliseconds(500);
  TimeBounds long_steps;
  long_steps.longest_running_step = seconds(5);
  struct Case {
    const char* what;
    TimeBounds bounds;
    int failed_opens;  // -1: the output never comes back
    SteadyClock::duration sleep_step;
    bool want_back;
    int want_min_attempts;
    int want_max_attempts;
  } cases[] = {
      {"back after 5 attempts", TimeBounds(), 5, SteadyClock::duration::zero(), true, 6, 6},
      {"never back", TimeBounds(), -1, SteadyClock::duration::zero(), false, 120, 122},
      // A program stopped for 10 s at every try counts 1 s each time, so it
      // still tries for its whole window.
      {"never back, the program stopped between tries", TimeBounds(), -1, seconds(10), false, 30,
       32},
      {"never back, a shrunken window", shrunken, -1, SteadyClock::duration::zero(), false, 5, 5},
      {"back within a shrunken window", shrunken, 3, SteadyClock::duration::zero(), true, 4, 4},
      {"never back, stopped between tries, steps of 5 s counted", long_steps, -1, seconds(10),
       false, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock fresh_clock;
    fresh_clock.SetSleepStep(c.sleep_step);
    FakeAudio fresh_audio;
    Player fresh(fresh_audio.Opener(), fresh_clock, c.bounds);
    ASSERT_TRUE(fresh.Open(1000));
    fresh_audio.failed_opens_left = c.failed_opens;
    EXPECT_EQ(fresh.Reconnect(), c.want_back);
    const std::vector<std::string> log = fresh_audio.Log();
    const int attempts = static_cast<int>(log.size()) - 1;
    EXPECT_GE(attempts, c.want_min_attempts);
    EXPECT_LE(attempts, c.want_max_attempts);
    const std::vector<int16_t> sound = Samples(0, 10, 0);
    EXPECT_EQ(fresh.Play(sound.data(), sound.size()), c.want_back);
  }
}

TEST(StallWatchTest, CountsOnlyRunningTimeWithoutProgress) {
  struct Step {
    int advance_ms;
    bool in_one_jump;  // else in looks 500 ms apart, as a waiter's polls see it
    bool progress;     // the output answered meanwhile
    bool in_call;
    bool want_stalled;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"74 s blocked is not yet a stall", {{74000, false, false, true, false}}},
      {"75 s blocked is", {{75000, false, false, true, true}}},
      {"a jump counts 1 s: the program itself was stopped",
       {{73000, false, false, true, false}, {200000, true, false, true, false}}},
      {"progress starts the count again",
       {{74000, false, false, true, false},
        {500, false, true, true, false},
        {74000, false, false, true, false}}},
      {"no call under way is no stall",
       {{74000, false, false, false, false}, {74000, false, false, true, false}}},
  };
  const SteadyClock::duration limit = seconds(75);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SteadyClock::time_point now = SteadyClock::time_point() + seconds(10);
    StallWatch watch(now, seconds(1));
    uint64_t progress = 0;
    bool stalled = false;
    for (const Step& step : c.steps) {
      const int look_ms = step.in_one_jump ? step.advance_ms : 500;
      for (int left = step.advance_ms; left > 0; left -= look_ms) {
        if (step.progress) ++progress;
        now += milliseconds(std::min(left, look_ms));
        stalled = watch.Stalled(progress, step.in_call, now, limit);
      }
      EXPECT_EQ(stalled, step.want_stalled);
    }
  }
}

TEST(TextPiecesTest, APieceEndsWhereAPauseIsNatural) {
  struct Case {
    std::string text;
    size_t max_bytes;
    size_t want;
  } cases[] = {
      {"Short text.", 100, 11},
      {"One two. Three four five", 20, 9},  // after the sentence end and its blank
      {"One two three four five", 16, 14},  // after the last blank
      {"abcdefghijklmnop", 8, 8},           // no blank: a hard cut
      {"abcdef\xc3\xa9xyz", 7, 6},          // never inside a UTF-8 sequence
      {"abcde\xe2\x82\xac", 7, 5},          // nor inside a longer one
      {"A. B. C. D. E. F.", 10, 9},         // the last sentence end that fits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NextPieceLength(c.text, c.max_bytes), c.want);
  }
}

TEST(TextPiecesTest, NulBytesBecomeSpaces) {
  std::string piece = "old contents";
  CopyPiece(std::string_view("a\0b\0", 4), &piece);
  EXPECT_EQ(piece, "a b ");
}

// The reader hands over the blank line between two paragraphs as a text of
// its own.
TEST(TextPiecesTest, OnlyBlanksAndLineEndsMakeAParagraphBreak) {
  struct Case {
    std::string_view text;
    bool want;
  } cases[] = {
      {"\r\n\r\n", true},
      {"\r\n", true},
      {" \t\r\n \r\n", true},
      {"\n\n", true},
      {"", false},
      {"\r\nA.", false},
      {"\r\n.\r\n", false},
      {std::string_view("\r\n\0", 3), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(IsParagraphBreak(c.text), c.want);
  }
}

// Keeps every sample a synthesis hands over.
class RecordingSink : public SampleSink {
 public:
  bool OnSamples(const int16_t* samples, size_t count) override {
    kept.insert(kept.end(), samples, samples + count);
    return true;
  }
  std::vector<int16_t> kept;
};

// Against the installed espeak-ng: a blank line is silence as long as what
// espeak-ng adds to a sentence's pause when a blank line follows (0.23 s
// after a full stop, 0.26 s after "?" or "!"), and a run of blank lines is
// no longer than one.
TEST(EspeakSynthesizerTest, ABlankLineGivesTheParagraphPauseOnce) {
  EspeakSynthesizer synthesizer;
  ASSERT_TRUE(synthesizer.Start());
  const auto synthesize = [&synthesizer](const std::string& text) {
    RecordingSink sink;
    synthesizer.Synthesize(text.c_str(), text.size(), sink);
    return sink.kept;
  };
  const double rate = synthesizer.sample_rate();
  const std::vector<int16_t> pause = synthesize("\r\n\r\n");
  EXPECT_GE(static_cast<double>(pause.size()), 0.2 * rate);
  EXPECT_LE(static_cast<double>(pause.size()), 0.3 * rate);
  EXPECT_TRUE(std::all_of(pause.begin(), pause.end(), [](int16_t v) { return v == 0; }));
  EXPECT_TRUE(synthesize("\r\n").empty());
  const std::vector<int16_t> sentence = synthesize("\r\nHello.");
  EXPECT_TRUE(std::any_of(sentence.begin(), sentence.end(), [](int16_t v) { return v != 0; }));
  EXPECT_EQ(synthesize(" \r\n\r\n").size(), pause.size());
}

TEST(CharacterOffsetsTest, CountsCharactersAsTheSynthesiserDoes) {
  struct Case {
    const char* what;
    std::string text;
    size_t character;
    size_t want;
  } cases[] = {
      {"ASCII", "Hello there", 7, 6},
      {"UTF-8", "caf\xc3\xa9 are", 6, 6},
      {"a four-byte sequence", "\xf0\x9f\x98\x80 are", 3, 5},
      {"bytes once a byte is not UTF-8", "caf\xe9 fine \xc3\xa9t\xc3\xa9 ok", 16, 15},
      {"UTF-8 until then", "caf\xc3\xa9 fine \xe9t\xe9 ok", 15, 15},
      {"the replacement character", "\xef\xbf\xbd are", 5, 4},
      // The library reads this overlong form as one character: one byte
      // early, so the text is taken up a little before the word.
      {"an overlong form", "\xc0\x80 are", 3, 2},
      {"a sequence cut short", "ab\xc3", 4, 3},
      {"past the end", "abc", 10, 3},
      {"the first character", "abc", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CharacterOffsets offsets(c.text);
    EXPECT_EQ(offsets.ByteOffset(c.character), c.want);
  }
  // Positions that go back are counted again from the start.
  CharacterOffsets offsets("caf\xc3\xa9 are you");
  EXPECT_EQ(offsets.ByteOffset(10), 10u);
  EXPECT_EQ(offsets.ByteOffset(6), 6u);
  EXPECT_EQ(offsets.ByteOffset(4), 3u);
}

// espeak-ng's own word positions, turned into byte offsets, fall on the
// starts of words: plain text, UTF-8, 8-bit text, and UTF-8 up to a byte
// that is not (the library reads the rest byte by byte).
TEST(CharacterOffsetsTest, TheLibrarysWordsBeginWhereTheirOffsetsSay) {
  class Marks : public SampleSink {
   public:
    explicit Marks(std::string_view text) : offsets_(text) {}
    bool OnSamples(const int16_t*, size_t) override { return true; }
    void OnMark(TextMark mark, size_t character) override {
      if (mark == TextMark::kWord) words.push_back(offsets_.ByteOffset(character));
    }
    std::vector<size_t> words;

   private:
    CharacterOffsets offsets_;
  };
  EspeakSynthesizer synthesizer;
  bool started;
  {
    QuietStderr quiet;
    started = synthesizer.Start();
  }
  if (!started) GTEST_SKIP() << "espeak-ng cannot start here";
  struct Case {
    std::string text;
    bool whole_words;  // else some words are spelled out letter by letter
  } cases[] = {
      {"Hello there, my friend; how are you. Fine, thanks.", true},
      {"caf\xc3\xa9 cr\xc3\xa8me and \xc3\xa9t\xc3\xa9, with more words after them", true},
      {"caf\xe9 cr\xe8me and \xe9t\xe9, with more words after them", true},
      {"caf\xc3\xa9 cr\xc3\xa8me and a na\xefve word, with more words after it", true},
      // Read byte by byte from the first byte that is not UTF-8 on, so the
      // two bytes of each later "\xc3\xa9" are two letters.
      {"a na\xefve caf\xc3\xa9 and cr\xc3\xa8me, with more words after them", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Marks marks(c.text);
    synthesizer.Synthesize(c.text.c_str(), c.text.size(), marks);
    ASSERT_GE(marks.words.size(), 8u);
    for (size_t i = 0; i < marks.words.size(); ++i) {
      const size_t offset = marks.words[i];
      ASSERT_LT(offset, c.text.size());
      if (i > 0) {
        EXPECT_GE(offset, marks.words[i - 1]);
      }
      if (!c.whole_words) continue;
      EXPECT_NE(c.text[offset], ' ') << "at " << offset;
      EXPECT_TRUE(offset == 0 || c.text[offset - 1] == ' ') << "at " << offset;
    }
    EXPECT_EQ(marks.words.back(), c.text.rfind(' ') + 1);
  }
}

// Words of "One two, three four, five six." as the engine's sink sees them:
// the offset, whether it begins a clause, and the samples written once its
// buffer has been played (10 samples a byte).
TEST(ResumePointTest, GoesOnFromTheClauseHeardOrElseTheWord) {
  struct Word {
    size_t offset;
    bool begins_clause;
    int64_t written;
  };
  const std::vector<Word> words = {{0, true, 10},    {4, false, 50},  {9, true, 100},
                                   {15, false, 160}, {21, true, 220}, {26, false, 270}};
  struct Case {
    const char* what;
    size_t words_added;
    int64_t heard;
    int64_t longest_repeat;
    size_t want;
  } cases[] = {
      {"nothing heard yet", 6, 5, 3000, 7},
      {"in the first clause", 2, 60, 3000, 0},
      {"in the second word of a clause", 4, 170, 3000, 9},
      {"just at a clause's start", 3, 100, 3000, 9},
      {"a clause's start may still have been in the output", 3, 99, 3000, 0},
      {"words added but not all heard", 6, 230, 3000, 21},
      {"the clause began too long ago: the word", 4, 170, 60, 15},
      {"the clause began too long ago, no word after it", 3, 200, 60, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResumePoint resume(7, c.longest_repeat);
    for (size_t i = 0; i < c.words_added; ++i) {
      resume.AddWord(words[i].offset, words[i].begins_clause, words[i].written);
    }
    resume.Heard(c.heard);
    EXPECT_EQ(resume.Offset(), c.want);
  }
}

// A synthesiser that turns every byte into 10 samples of sound, reports the
// words (runs of bytes other than spaces), the clauses (ended by a comma or a
// full stop) and the sentences (after a full stop and a space) as espeak-ng
// does, and records the pieces it was given.
class FakeSynthesizer : public Synthesizer {
 public:
  void Synthesize(const char* text, size_t size, SampleSink& sink) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pieces_.emplace_back(text, size);
    }
    const std::vector<int16_t> samples(10, 1000);
    for (size_t i = 0; i < size; ++i) {
      if (i > 0 && (text[i - 1] == ',' || text[i - 1] == '.')) {
        sink.OnMark(TextMark::kClauseEnd, i + 1);
      }
      if (i == 0 || (i >= 2 && text[i - 2] == '.' && text[i - 1] == ' ')) {
        sink.OnMark(TextMark::kSentence, i + 1);
      }
      if (text[i] != ' ' && (i == 0 || text[i - 1] == ' ')) sink.OnMark(TextMark::kWord, i + 1);
      if (!sink.OnSamples(samples.data(), samples.size())) return;
    }
  }
  std::vector<std::string> Pieces() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pieces_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> pieces_;
};

class EngineTest : public ::testing::Test {
 protected:
  EngineTest()
      : player(audio.Opener(), clock, TimeBounds()),
        engine(synthesizer, player, clock, TimeBounds()) {}

  void Start() {
    ASSERT_EQ(engine.Start([this] { return player.Open(1000); }), StartResult::kRunning);
  }
  WaitResult WaitLong(uint64_t ticket) { return engine.WaitFor(ticket, seconds(10)); }

  FakeClock clock;
  FakeAudio audio;
  FakeSynthesizer synthesizer;
  Player player;
  SpeechEngine engine;
};

// The engine has room for one text: another one is taken once the first
// has been heard or cancelled, and a wait or a cancel for an earlier text
// leaves a later one alone.
TEST_F(EngineTest, OneTextAtATimeIsTaken) {
  Start();
  const std::string first = "Hello.";
  const std::string second = std::string("a\0b", 3);
  const std::string third = "Third.";
  // The first text is held in the output while the second is offered.
  audio.writes_block = true;
  const uint64_t one = engine.Speak(first);
  EXPECT_EQ(engine.Speak(second), 0u);
  audio.Unblock();
  EXPECT_EQ(WaitLong(one), WaitResult::kFinished);
  const uint64_t two = engine.Speak(second);
  ASSERT_NE(two, 0u);
  EXPECT_EQ(WaitLong(two), WaitResult::kFinished);
  EXPECT_EQ(WaitLong(one), WaitResult::kFailed);
  const uint64_t three = engine.Speak(third);
  engine.Cancel(two);
  EXPECT_EQ(WaitLong(three), WaitResult::kFinished);
  EXPECT_EQ(synthesizer.Pieces(), (std::vector<std::string>{"Hello.", "a b", "Third."}));
  EXPECT_EQ(Total(audio.Log(), "sound"), 150);
}

TEST_F(EngineTest, ALongTextIsFedInBoundedPieces) {
  Start();
  std::string text;
  while (text.size() < 3 * kPieceLimit) text += "Word after word. ";
  EXPECT_EQ(WaitLong(engine.Speak(text)), WaitResult::kFinished);
  std::string joined;
  for (const std::string& piece : synthesizer.Pieces()) {
    EXPECT_LE(piece.size(), kPieceLimit);
    joined += piece;
  }
  EXPECT_EQ(joined, text);
}

TEST_F(EngineTest, ATextCutOffByABrokenStreamIsSpokenAgainFromItsStart) {
  Start();
  audio.writes_before_break = 3;
  audio.failed_opens_left = 2;
  const std::string text = "Sentence.";
  EXPECT_EQ(WaitLong(engine.Speak(text)), WaitResult::kFinished);
  EXPECT_EQ(synthesizer.Pieces(), (std::vector<std::string>{"Sentence.", "Sentence."}));
  const std::vector<std::string> log = audio.Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "open failed"), 2);
  EXPECT_EQ(log.back(), "drain");
  EXPECT_FALSE(engine.failed());
}

// The fake synthesiser writes one byte a write, so the write that fails is
// the byte being heard. At 1000 samples a second, 3 s are 300 bytes.
// Shrunken to 1 s, the most spoken twice is 100 bytes.
TEST(EngineResumeTest, ABrokenTextGoesOnFromTheClauseBeingHeard) {
  std::string long_clause;
  for (int i = 0; i < 80; ++i) long_clause += "word ";
  const std::string clause_of_a_second_and_a_half = long_clause.substr(0, 150);
  struct Case {
    const char* what;
    std::string text;
    int broken_at;          // the byte whose write fails
    int longest_queue_ms;   // what the stream may hold
    int longest_repeat_ms;  // the bound on what is spoken twice
    std::string want;       // the text spoken after the break
  } cases[] = {
      {"in a clause's second word", "One two, three four, five six.", 17, 0, 3000,
       "three four, five six."},
      {"in a clause's first word", "One two, three four, five six.", 10, 0, 3000,
       "three four, five six."},
      // What came before the word may share the buffer that broke.
      {"in the buffer a clause begins in", "One two, three four, five six.", 9, 0, 3000,
       "One two, three four, five six."},
      // The clause's first 50 ms may still have been in the output.
      {"just after a clause's start", "One two, three four, five six.", 12, 50, 3000,
       "One two, three four, five six."},
      {"in a clause of over 3 s: from the word", long_clause, 352, 0, 3000,
       long_clause.substr(350)},
      {"in a clause of 1.5 s: from its start", clause_of_a_second_and_a_half, 122, 0, 3000,
       clause_of_a_second_and_a_half},
      {"in a clause of 1.5 s, the bound shrunken to 1 s: from the word",
       clause_of_a_second_and_a_half, 122, 0, 1000, clause_of_a_second_and_a_half.substr(120)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock clock;
    FakeAudio audio;
    FakeSynthesizer synthesizer;
    TimeBounds bounds;
    bounds.longest_repeat = milliseconds(c.longest_repeat_ms);
    Player player(audio.Opener(), clock, bounds);
    SpeechEngine engine(synthesizer, player, clock, bounds);
    audio.longest_queue = milliseconds(c.longest_queue_ms);
    ASSERT_EQ(engine.Start([&player] { return player.Open(1000); }), StartResult::kRunning);
    audio.writes_before_break = c.broken_at;
    EXPECT_EQ(engine.WaitFor(engine.Speak(c.text), seconds(10)), WaitResult::kFinished);
    EXPECT_EQ(synthesizer.Pieces(), (std::vector<std::string>{c.text, c.want}));
  }
}

TEST_F(EngineTest, AnOutputGoneForGoodFailsTheTextAndTheEngine) {
  Start();
  audio.writes_before_break = 1;
  audio.failed_opens_left = -1;
  const std::string text = "Never heard.";
  const std::string later = "Not taken.";
  EXPECT_EQ(WaitLong(engine.Speak(text)), WaitResult::kFailed);
  EXPECT_TRUE(engine.failed());
  EXPECT_EQ(engine.Speak(later), 0u);
}

// A write that never returns, polled 500 ms apart: busy until the stall
// bound, then failed for good. The voice tells the completion wait the same
// bound.
TEST(EngineStallTest, AStalledOutputIsGivenUpAfterTheStallBound) {
  TimeBounds shrunken;
  shrunken.stall = seconds(2);
  TimeBounds short_steps = shrunken;
  short_steps.longest_running_step = milliseconds(100);
  struct Case {
    const char* what;
    TimeBounds bounds;
    int want_min_polls;
    int want_max_polls;
    int64_t want_allowance_ms;
  } cases[] = {
      {"the program's 75 s", TimeBounds(), 150, 155, 75000},
      {"shrunken to 2 s", shrunken, 4, 5, 2000},
      // Each 500 ms between polls counts as 100 ms of running time.
      {"2 s, with steps of at most 100 ms counted", short_steps, 20, 21, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock clock;
    FakeAudio audio;
    FakeSynthesizer synthesizer;
    Player player(audio.Opener(), clock, c.bounds);
    SpeechEngine engine(synthesizer, player, clock, c.bounds);
    ASSERT_EQ(engine.Start([&player] { return player.Open(1000); }), StartResult::kRunning);
    EXPECT_EQ(EspeakVoice(engine).OwnWaitAllowanceMs(), c.want_allowance_ms);
    audio.writes_block = true;
    const std::string text = "Stuck.";
    const uint64_t ticket = engine.Speak(text);
    while (!player.in_output_call()) std::this_thread::yield();
    int polls = 0;
    WaitResult result = WaitResult::kBusy;
    while (result == WaitResult::kBusy && polls < 1000) {
      clock.Advance(milliseconds(500));
      result = engine.WaitFor(ticket, SteadyClock::duration::zero());
      ++polls;
    }
    EXPECT_EQ(result, WaitResult::kFailed);
    EXPECT_GE(polls, c.want_min_polls);
    EXPECT_LE(polls, c.want_max_polls);
    EXPECT_TRUE(engine.failed());
    audio.Unblock();
  }
}

TEST_F(EngineTest, ACancelledTextIsNotReadAgain) {
  Start();
  // Slow enough that the text is still being spoken when it is cancelled.
  audio.writes_block = true;
  std::string text;
  while (text.size() < 4 * kPieceLimit) text += "More and more words. ";
  const uint64_t ticket = engine.Speak(text);
  while (synthesizer.Pieces().empty()) std::this_thread::yield();
  engine.Cancel(ticket);
  // The bytes may go away now: the worker must not copy another piece.
  text.assign(text.size(), 'X');
  audio.Unblock();
  const uint64_t next = engine.Speak("Next.");
  EXPECT_EQ(WaitLong(next), WaitResult::kFinished);
  const std::vector<std::string> pieces = synthesizer.Pieces();
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces.back(), "Next.");
  EXPECT_EQ(pieces.front().find('X'), std::string::npos);
  const std::vector<std::string> log = audio.Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "flush"), log.end());
}

// A text cancelled while the end of its sound drains: its end must not
// count for the next text, which is spoken in full.
TEST_F(EngineTest, ATextCancelledAsItEndsLeavesTheNextOneToBeSpoken) {
  Start();
  audio.drains_block = true;
  const uint64_t first = engine.Speak("First.");
  for (;;) {
    const std::vector<std::string> log = audio.Log();
    if (std::find(log.begin(), log.end(), "drain") != log.end()) break;
    std::this_thread::yield();
  }
  engine.Cancel(first);
  const uint64_t second = engine.Speak("Second.");
  ASSERT_NE(second, 0u);
  audio.Unblock();
  EXPECT_EQ(WaitLong(second), WaitResult::kFinished);
  EXPECT_EQ(WaitLong(first), WaitResult::kFailed);
  EXPECT_EQ(synthesizer.Pieces(), (std::vector<std::string>{"First.", "Second."}));
  EXPECT_EQ(Total(audio.Log(), "sound"), 130);
}

// A voice on an engine that takes no more texts: the text is refused, and
// the wait for it fails at once instead of answering "busy" or "finished".
TEST_F(EngineTest, AVoiceOnAFailedEngineRefusesItsTextAndItsWaitFails) {
  ASSERT_EQ(engine.Start([] { return false; }), StartResult::kFailed);
  EspeakVoice voice(engine);
  EXPECT_FALSE(voice.Speak("Hello."));
  bool finished = false;
  EXPECT_FALSE(voice.WaitUntilDone(100, &finished));
  EXPECT_FALSE(finished);
  EXPECT_TRUE(voice.EngineLost());
  EXPECT_TRUE(synthesizer.Pieces().empty());
}

// The same once the output has gone for good after a text was heard.
TEST_F(EngineTest, AVoiceRefusesTextsOnceTheOutputIsGoneForGood) {
  Start();
  EspeakVoice voice(engine);
  ASSERT_TRUE(voice.Speak("Hello."));
  bool finished = false;
  ASSERT_TRUE(voice.WaitUntilDone(10000, &finished));
  ASSERT_TRUE(finished);
  audio.failed_opens_left = -1;
  audio.writes_before_break = 0;
  ASSERT_TRUE(voice.Speak("Broken."));
  finished = false;
  while (voice.WaitUntilDone(10000, &finished) && !finished) {
  }
  EXPECT_FALSE(finished);
  EXPECT_TRUE(voice.EngineLost());
  EXPECT_FALSE(voice.Speak("Later."));
  EXPECT_FALSE(voice.WaitUntilDone(100, &finished));
  EXPECT_FALSE(finished);
}

// The three ways a start can go. A start-up that blocks past the bound is
// released by the test afterwards, and its engine then destroyed, which
// joins the worker.
TEST(EngineStartTest, TheStartUpsAnswerDecidesWhetherTextsAreTaken) {
  enum class StartUp { kSucceeds, kFails, kBlocks };
  struct Case {
    const char* what;
    StartUp start_up;
    StartResult want;
    bool want_failed;
  } cases[] = {
      {"the start-up succeeds", StartUp::kSucceeds, StartResult::kRunning, false},
      {"the start-up fails", StartUp::kFails, StartResult::kFailed, true},
      {"the start-up blocks past the bound", StartUp::kBlocks, StartResult::kTimedOut, true},
  };
  // The start's bound, shrunken to 100 ms.
  struct Parts {
    static TimeBounds Bounds() {
      TimeBounds bounds;
      bounds.start = milliseconds(100);
      return bounds;
    }
    FakeClock clock;
    FakeAudio audio;
    FakeSynthesizer synthesizer;
    Player player{audio.Opener(), clock, Bounds()};
    SpeechEngine engine{synthesizer, player, clock, Bounds()};
  };
  // A gate the blocking start-up waits at; shared with the worker, so that
  // it lives as long as the worker's copy of the start-up does.
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<Parts> parts(new Parts());
    const auto gate = std::make_shared<Gate>();
    const StartUp start_up = c.start_up;
    Player* const player = &parts->player;
    const StartResult result = parts->engine.Start([gate, start_up, player] {
      if (start_up == StartUp::kBlocks) {
        std::unique_lock<std::mutex> lock(gate->mutex);
        gate->opened.wait(lock, [&gate] { return gate->open; });
        return true;
      }
      return start_up == StartUp::kSucceeds && player->Open(1000);
    });
    EXPECT_EQ(result, c.want);
    EXPECT_EQ(parts->engine.failed(), c.want_failed);
    const uint64_t ticket = parts->engine.Speak("Hello.");
    EXPECT_EQ(ticket != 0, !c.want_failed);
    if (ticket != 0) {
      EXPECT_EQ(parts->engine.WaitFor(ticket, seconds(10)), WaitResult::kFinished);
    }
    if (start_up != StartUp::kBlocks) continue;
    // Let the worker through: it finds the engine failed, takes no text and
    // ends. The start-up's own answer does not bring the engine back.
    {
      std::lock_guard<std::mutex> lock(gate->mutex);
      gate->open = true;
    }
    gate->opened.notify_all();
    // The worker's copy of the start-up goes when the worker ends; a worker
    // that goes on waiting for texts fails the test instead of hanging it.
    const auto give_up = std::chrono::steady_clock::now() + seconds(10);
    while (gate.use_count() > 1 && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(milliseconds(1));
    }
    EXPECT_EQ(gate.use_count(), 1) << "the worker did not end";
    EXPECT_TRUE(parts->engine.failed());
    EXPECT_EQ(parts->engine.Speak("Later."), 0u);
    EXPECT_TRUE(parts->synthesizer.Pieces().empty());
    // The engine joins its worker; one that has not ended is kept, not
    // waited for.
    if (gate.use_count() > 1) static_cast<void>(parts.release());
  }
}

// Reads what reached fd 2 while a test script ran. fd 2 is sent to a file
// for the script and given back afterwards.
std::string WrittenToStderr(const std::function<void()>& script) {
  std::fflush(stderr);
  char name[] = "/tmp/voxira-stderr-XXXXXX";
  const int file = mkstemp(name);
  if (file < 0) return "no temporary file";
  unlink(name);
  const int original = dup(STDERR_FILENO);
  dup2(file, STDERR_FILENO);
  script();
  std::fflush(stderr);
  dup2(original, STDERR_FILENO);
  close(original);
  std::string written;
  char buffer[256];
  lseek(file, 0, SEEK_SET);
  for (ssize_t got; (got = read(file, buffer, sizeof buffer)) > 0;) {
    written.append(buffer, static_cast<size_t>(got));
  }
  close(file);
  return written;
}

void Say(const char* text) {
  // Both the raw descriptor and the C library's stream.
  (void)!write(STDERR_FILENO, text, 1);
  std::fputs(text + 1, stderr);
}

// Two runs of the engine, each with its own fakes, taking turns in one
// queue folder.
class EngineTurnsTest : public ::testing::Test {
 protected:
  struct Run {
    explicit Run(const std::string& folder)
        : player(audio.Opener(), clock, TimeBounds()),
          turns(TurnQueue::InRuntimeFolder(folder.c_str(), "/nonexistent", getuid(), TimeBounds())),
          engine(synthesizer, player, clock, TimeBounds(), turns.get()) {}
    FakeClock clock;
    FakeAudio audio;
    FakeSynthesizer synthesizer;
    Player player;
    std::unique_ptr<TurnQueue> turns;
    SpeechEngine engine;
  };

  void SetUp() override {
    char name[] = "/tmp/voxira-turns-test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
    a_.reset(new Run(folder_));
    b_.reset(new Run(folder_));
    for (Run* run : {a_.get(), b_.get()}) {
      ASSERT_TRUE(run->turns);
      ASSERT_EQ(run->engine.Start([run] { return run->player.Open(1000); }), StartResult::kRunning);
    }
  }
  void TearDown() override {
    a_.reset();
    b_.reset();
    std::system(("rm -rf " + folder_).c_str());
  }

  static void UntilWaiting(Run& run) {
    while (!run.engine.waiting_for_turn()) std::this_thread::sleep_for(milliseconds(1));
  }

  std::string folder_;
  std::unique_ptr<Run> a_;
  std::unique_ptr<Run> b_;
};

// A run that asks while a text is spoken is heard at the text's next
// sentence; the text then goes on from that sentence, losing and repeating
// nothing. Waiting, a run has no stream open.
TEST_F(EngineTurnsTest, AWaitingRunGetsInAtTheNextSentence) {
  const std::string text = "One two. Three four. Five six.";
  a_->audio.writes_block = true;
  const uint64_t reading = a_->engine.Speak(text);
  while (a_->synthesizer.Pieces().empty()) std::this_thread::yield();
  const uint64_t tail = b_->engine.Speak("Hi.");
  UntilWaiting(*b_);
  EXPECT_FALSE(b_->player.has_output());
  a_->audio.Unblock();
  UntilWaiting(*a_);
  EXPECT_EQ(b_->engine.WaitFor(tail, seconds(10)), WaitResult::kFinished);
  EXPECT_EQ(a_->engine.WaitFor(reading, seconds(10)), WaitResult::kFinished);
  EXPECT_EQ(Total(a_->audio.Log(), "sound"), 10 * static_cast<int>(text.size()));
  EXPECT_EQ(a_->synthesizer.Pieces().back(), "Three four. Five six.");
  EXPECT_EQ(Total(b_->audio.Log(), "sound"), 30);
}

// A run that plays nothing for 3 s (it was stopped in the middle of a
// write) loses its turn; when it goes on, it drops what it still had
// queued and waits for a new turn, then speaks again from the clause that
// was being heard.
TEST_F(EngineTurnsTest, ARunStoppedWhileSpeakingLosesItsTurnAndThenGoesOn) {
  const std::string text = "One two, three four.";
  a_->audio.writes_block = true;
  const uint64_t reading = a_->engine.Speak(text);
  while (a_->synthesizer.Pieces().empty()) std::this_thread::yield();
  const uint64_t tail = b_->engine.Speak("Hi.");
  UntilWaiting(*b_);
  for (int second = 0; second < 3; ++second) {
    EXPECT_TRUE(b_->engine.waiting_for_turn());
    b_->clock.Advance(seconds(1));
    b_->engine.WaitFor(tail, milliseconds(0));
  }
  EXPECT_FALSE(b_->engine.waiting_for_turn());
  EXPECT_EQ(b_->engine.WaitFor(tail, seconds(10)), WaitResult::kFinished);
  a_->audio.Unblock();
  EXPECT_EQ(a_->engine.WaitFor(reading, seconds(10)), WaitResult::kFinished);
  const std::vector<std::string> log = a_->audio.Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "flush"), log.end());
  EXPECT_EQ(a_->synthesizer.Pieces().back(), text);
  EXPECT_GE(Total(log, "sound"), 10 * static_cast<int>(text.size()));
}

TEST(QuietStderrTest, SilencesFdTwoWhileItLivesAndGivesItBackAfter) {
  struct Case {
    const char* what;
    std::function<void()> script;
    std::string want;
  } cases[] = {
      {"one scope",
       [] {
         Say("a1");
         {
           QuietStderr quiet;
           Say("b2");
         }
         Say("c3");
       },
       "a1c3"},
      {"a nested scope leaves it to the outer one",
       [] {
         Say("a1");
         {
           QuietStderr outer;
           Say("b2");
           {
             QuietStderr inner;
             Say("c3");
           }
           Say("d4");
         }
         Say("e5");
       },
       "a1e5"},
      {"two scopes one after the other",
       [] {
         {
           QuietStderr first;
           Say("a1");
         }
         Say("b2");
         {
           QuietStderr second;
           Say("c3");
         }
         Say("d4");
       },
       "b2d4"},
      {"given back early while a scope lives",
       [] {
         QuietStderr quiet;
         Say("a1");
         RestoreStderr();
         Say("b2");
       },
       "b2"},
      {"a new scope after an early give-back silences again",
       [] {
         QuietStderr stuck;
         RestoreStderr();
         {
           QuietStderr fresh;
           Say("a1");
         }
         Say("b2");
       },
       "b2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WrittenToStderr(c.script), c.want);
  }
}

}  // namespace
}  // namespace voxira
