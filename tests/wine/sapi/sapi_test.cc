// VOXIRA.EXE against a real speech API (Wine 10's), speaking through the
// tone engine into a recorded PulseAudio sink. scripts/test-wine10.sh runs
// this inside a Debian 13 root and records the sink's monitor into the file
// named by VOXIRA_SAPI_RECORDING (raw signed 16-bit mono samples at
// VOXIRA_SAPI_RECORDING_RATE), which grows while the tests run.
//
// For every case: the exit code, the boxes, the texts the engine was given,
// the length of each text's tone in the recording, that no text reached the
// engine before the previous one had been heard to its end, and that the
// program ended after its last tone and soon after it.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/boxes.h"
#include "common/log_escape.h"
#include "common/set_up.h"
#include "common/utf16_file.h"
#include "oracle/about_text.h"
#include "oracle/literal_decoder.h"
#include "sapi/tone_engine.h"

namespace {

using voxira_wine::Check;
using voxira_wine::FromUnixPath;
using voxira_wine::kRunDeadlineMs;
using voxira_wine::Microseconds;
using voxira_wine::ProgramRun;
using voxira_wine::SetMachineValue;
using voxira_wine::Setting;

constexpr wchar_t kVoicesKey[] = L"Software\\Microsoft\\Speech\\Voices";
constexpr wchar_t kTokenKey[] = L"Software\\Microsoft\\Speech\\Voices\\Tokens\\VoxiraTone";
// Tone lengths may be off by one character's worth.
constexpr double kToneToleranceMs = kToneMsPerCharacter;
constexpr double kMaxExitAfterToneMs = 700;

std::string g_folder;  // the tests' own folder, with a trailing backslash

// The tone engine as the default voice: its class, a voice token naming it,
// and that token as the speech API's default.
void RegisterToneVoice() {
  voxira_wine::RegisterInprocServer(TONE_ENGINE_CLSID_STRING, FromUnixPath(VOXIRA_SAPI_ENGINE),
                                    L"Both");
  SetMachineValue(kTokenKey, nullptr, L"VOXIRA tone voice");
  SetMachineValue(kTokenKey, L"CLSID", TONE_ENGINE_CLSID_STRING);
  const std::wstring attributes = std::wstring(kTokenKey) + L"\\Attributes";
  SetMachineValue(attributes, L"Language", L"409");
  SetMachineValue(attributes, L"Name", L"VOXIRA tone voice");
  SetMachineValue(attributes, L"Gender", L"Female");
  SetMachineValue(attributes, L"Age", L"Adult");
  SetMachineValue(attributes, L"Vendor", L"VOXIRA");
  SetMachineValue(kVoicesKey, L"DefaultDefaultTokenId",
                  std::wstring(L"HKEY_LOCAL_MACHINE\\") + kTokenKey);
}

std::string ProgramPath() { return g_folder + "VOXIRA.EXE"; }
std::string EngineLogPath() { return g_folder + "engine.log"; }

class SuiteEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    g_folder = voxira_wine::SetUpProgramFolder("voxira sapi", VOXIRA_SAPI_PROGRAM);
    RegisterToneVoice();
  }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SuiteEnvironment);

// The recording of the sink, read as it grows. Its samples are placed on the
// clock of QueryPerformanceCounter by watching the file grow: a sample is
// never in the file before it has been recorded, so the earliest arrival,
// less the time the samples before it take, marks the recording's start.
class Recording {
 public:
  Recording()
      : path_(Setting("VOXIRA_SAPI_RECORDING")),
        rate_(std::atoi(Setting("VOXIRA_SAPI_RECORDING_RATE").c_str())) {}

  bool Usable() const { return !path_.empty() && rate_ > 0; }

  // Notes how far the file has grown by now.
  void Watch() {
    const long long now = Microseconds();
    const long long samples = Size() / 2;
    if (samples == 0) return;
    const long long start = now - samples * 1000000 / rate_;
    if (!watched_ || start < start_us_) start_us_ = start;
    watched_ = true;
  }

  // Waits (watching) until the recording reaches |until_us|.
  void WaitUntil(long long until_us) {
    const long long give_up = Microseconds() + 5000000;
    for (;;) {
      Watch();
      if (watched_ && start_us_ + Size() / 2 * 1000000 / rate_ >= until_us) return;
      if (Microseconds() > give_up) return;
      Sleep(5);
    }
  }

  // The samples recorded from |from_us| to |to_us|, and the time of the first.
  std::vector<short> Samples(long long from_us, long long to_us, long long* first_us) const {
    std::vector<short> samples;
    const long long first = (from_us - start_us_) * rate_ / 1000000;
    const long long last = (to_us - start_us_) * rate_ / 1000000;
    *first_us = start_us_ + first * 1000000 / rate_;
    if (first < 0 || last <= first) return samples;
    FILE* file = std::fopen(path_.c_str(), "rb");
    if (file == nullptr) return samples;
    samples.resize(static_cast<size_t>(last - first));
    if (_fseeki64(file, first * 2, SEEK_SET) != 0) samples.clear();
    samples.resize(std::fread(samples.data(), 2, samples.size(), file));
    std::fclose(file);
    return samples;
  }

  int rate() const { return rate_; }

 private:
  long long Size() const {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path_.c_str(), GetFileExInfoStandard, &data)) return 0;
    return static_cast<long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
  }

  const std::string path_;
  const int rate_;
  bool watched_ = false;
  long long start_us_ = 0;
};

struct Tone {
  long long start_us;
  long long end_us;
  double Milliseconds() const { return static_cast<double>(end_us - start_us) / 1000.0; }
};

// The stretches of tone in |samples|: runs of loud samples with no silence
// of 10 ms or more inside them. Within a tone a loud sample comes every half
// period; a gap of 10 ms is a break in the sound.
std::vector<Tone> TonesIn(const std::vector<short>& samples, long long first_us, int rate) {
  constexpr int kLoud = 1500;
  const long long max_gap = rate * 10 / 1000;
  std::vector<Tone> tones;
  long long start = -1;
  long long last = -1;
  for (long long i = 0; i < static_cast<long long>(samples.size()); ++i) {
    if (std::abs(samples[static_cast<size_t>(i)]) < kLoud) continue;
    if (start >= 0 && i - last > max_gap) {
      tones.push_back({first_us + start * 1000000 / rate, first_us + (last + 1) * 1000000 / rate});
      start = -1;
    }
    if (start < 0) start = i;
    last = i;
  }
  if (start >= 0) {
    tones.push_back({first_us + start * 1000000 / rate, first_us + (last + 1) * 1000000 / rate});
  }
  return tones;
}

struct EngineText {
  long long arrived_us;
  size_t length;
  std::string text;  // escaped as the log writes it
};

std::vector<EngineText> EngineTexts() {
  std::vector<EngineText> texts;
  FILE* file = std::fopen(EngineLogPath().c_str(), "rb");
  if (file == nullptr) return texts;
  char line[8192];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    // "<microseconds> speak <length> <text>": the text starts after exactly
    // one space, and its own leading spaces belong to it.
    long long at = 0;
    size_t length = 0;
    int consumed = 0;
    if (std::sscanf(line, "%lld speak %zu%n", &at, &length, &consumed) == 2 &&
        line[consumed] == ' ') {
      std::string text = line + consumed + 1;
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      texts.push_back({at, length, text});
    }
  }
  std::fclose(file);
  return texts;
}

// |text| as the engine's log writes it, with '#' standing for any digit.
bool MatchesPattern(const std::string& text, const std::string& pattern) {
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (pattern[i] == '#' ? text[i] < '0' || text[i] > '9' : text[i] != pattern[i]) return false;
  }
  return true;
}

// The time of the engine's first log line "<microseconds> |event|", or -1.
long long EngineEventUs(const char* event) {
  FILE* file = std::fopen(EngineLogPath().c_str(), "rb");
  if (file == nullptr) return -1;
  char line[8192];
  long long found = -1;
  while (found < 0 && std::fgets(line, sizeof line, file) != nullptr) {
    long long at = 0;
    char word[32];
    if (std::sscanf(line, "%lld %31s", &at, word) == 2 && std::string(word) == event) found = at;
  }
  std::fclose(file);
  return found;
}

// Runs the program with the engine misbehaving as |fault| says (see
// tone_engine.h; empty: it behaves).
ProgramRun RunProgram(const std::wstring& tail, Recording& recording, const char* fault = "",
                      const std::function<void()>& on_tick = nullptr) {
  DeleteFileA(EngineLogPath().c_str());
  SetEnvironmentVariableA(TONE_ENGINE_LOG_VARIABLE, EngineLogPath().c_str());
  SetEnvironmentVariableA(TONE_ENGINE_FAULT_VARIABLE, *fault != '\0' ? fault : nullptr);
  recording.Watch();
  // Short waits: the moment of the exit is measured with them. The command
  // line is UTF-16, so that a tail can hold what the ANSI code page cannot.
  ProgramRun run =
      voxira_wine::RunClosingBoxes(L"\"" + voxira_wine::WideFromAnsi(ProgramPath()) + L"\"" + tail,
                                   g_folder, 5, [&recording, &on_tick] {
                                     recording.Watch();
                                     if (on_tick) on_tick();
                                   });
  SetEnvironmentVariableA(TONE_ENGINE_FAULT_VARIABLE, nullptr);
  return run;
}

std::wstring WriteFile(const std::wstring& name, const std::string& content) {
  const std::wstring path = voxira_wine::WideFromAnsi(g_folder) + name;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  Check(file != INVALID_HANDLE_VALUE, "CreateFileW");
  DWORD written = 0;
  ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(file);
  return path;
}

// |text| as the engine's log writes it.
std::string Logged(const std::wstring& text) {
  return voxira::EscapedForLog(text.data(), text.size());
}

struct Case {
  const char* name;
  std::wstring tail;               // after the quoted program path
  std::string file;                // when set, written to file.txt and named by the tail
  std::vector<std::string> texts;  // what the engine is given, '#' any digit
  bool about_box;
};

TEST(SapiTest, EveryTextIsHeardToItsEndAndTheProgramEndsSoonAfter) {
  Recording recording;
  ASSERT_TRUE(recording.Usable()) << "VOXIRA_SAPI_RECORDING and _RATE must name the recording";
  const std::string kNinety =
      "The quick brown fox jumps over the lazy dog, and then it runs back home to sleep by the "
      "fire.";
  const Case cases[] = {
      {"usage request", L" /?", "", {}, true},
      {"two words", L" Hello world", "", {"Hello world"}, false},
      {"the date", L" DATE", "", {"Today is ##-##-####"}, false},
      {"a text of about ninety characters",
       L" " + voxira_wine::WideFromAnsi(kNinety),
       "",
       {kNinety},
       false},
      {"a file of four short sentences",
       L"",
       "The cat sat. A dog ran. Birds sing. It rains.",
       {"\\u000d\\u000aThe cat sat.", " A dog ran. Birds sing.", " It rains."},
       false},
      {"a file of a long sentence and a short one",
       L"",
       "The long sentence goes on and on across the page before it finally comes to an end. "
       "Short one.",
       {"\\u000d\\u000aThe long sentence goes on and on across the page before it finally comes "
        "to an end.",
        " Short one."},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring tail = c.tail;
    if (!c.file.empty()) tail = L" \"" + WriteFile(L"file.txt", c.file) + L"\"";
    const ProgramRun run = RunProgram(tail, recording);
    ASSERT_TRUE(run.finished) << "still running after " << kRunDeadlineMs << " ms";
    EXPECT_EQ(run.exit_code, 0u);

    if (c.about_box) {
      ASSERT_EQ(run.boxes.size(), 1u);
      EXPECT_EQ(run.boxes[0].title, "About VOXIRA");
      EXPECT_EQ(run.boxes[0].text, voxira::oracle::kAboutText);
    } else {
      EXPECT_TRUE(run.boxes.empty()) << run.boxes[0].title << ": " << run.boxes[0].text;
    }

    const std::vector<EngineText> texts = EngineTexts();
    ASSERT_EQ(texts.size(), c.texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_TRUE(MatchesPattern(texts[i].text, c.texts[i]))
          << texts[i].text << "\n  wanted " << c.texts[i];
    }

    // Half a second past the end, so that a tone still playing would show.
    recording.WaitUntil(run.ended_us + 500000);
    long long first_us = 0;
    const std::vector<short> samples =
        recording.Samples(run.started_us, run.ended_us + 500000, &first_us);
    ASSERT_FALSE(samples.empty()) << "nothing recorded";
    const std::vector<Tone> tones = TonesIn(samples, first_us, recording.rate());
    ASSERT_EQ(tones.size(), texts.size()) << "a tone per text: more or fewer means cut or merged";
    std::string report;
    for (size_t i = 0; i < tones.size(); ++i) {
      SCOPED_TRACE("text " + std::to_string(i + 1));
      const double want = static_cast<double>(texts[i].length * kToneMsPerCharacter);
      EXPECT_NEAR(tones[i].Milliseconds(), want, kToneToleranceMs);
      if (i + 1 < tones.size()) {
        EXPECT_GT(texts[i + 1].arrived_us, tones[i].end_us)
            << "the next text reached the engine before this one had been heard";
      }
      if (i > 0) {
        report += " (silence " +
                  std::to_string((tones[i].start_us - tones[i - 1].end_us + 500) / 1000) + " ms)";
      }
      report += " " + std::to_string(static_cast<int>(tones[i].Milliseconds() + 0.5)) + "/" +
                std::to_string(static_cast<int>(want)) + " ms";
    }
    if (!tones.empty()) {
      const double exit_after_ms = static_cast<double>(run.ended_us - tones.back().end_us) / 1000.0;
      EXPECT_GT(exit_after_ms, 0.0) << "the program ended before its last tone";
      EXPECT_LE(exit_after_ms, kMaxExitAfterToneMs);
      report += ", exit " + std::to_string(static_cast<int>(exit_after_ms + 0.5)) +
                " ms after the last tone";
    }
    std::printf("   %s: tones (heard/expected)%s, run %.2f s\n", c.name, report.c_str(),
                static_cast<double>(run.ended_us - run.started_us) / 1e6);
  }
}

BOOL CALLBACK AddVisibleWindow(HWND window, LPARAM found) {
  if (IsWindowVisible(window)) {
    char title[256] = "";
    GetWindowTextA(window, title, sizeof title);
    (*reinterpret_cast<std::map<HWND, std::string>*>(found))[window] = title;
  }
  return TRUE;
}

// The visible top-level windows of every process, with their titles.
std::map<HWND, std::string> VisibleWindows() {
  std::map<HWND, std::string> windows;
  EnumWindows(AddVisibleWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// Wine's crash dialog on for as long as it lives, as a user's Wine has it;
// the stage's prefix has it off.
class CrashDialogOn {
 public:
  CrashDialogOn() { Set(1); }
  ~CrashDialogOn() { Set(0); }
  CrashDialogOn(const CrashDialogOn&) = delete;
  CrashDialogOn& operator=(const CrashDialogOn&) = delete;

 private:
  static void Set(DWORD on) {
    HKEY key;
    Check(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\WineDbg", 0, nullptr, 0,
                          KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS,
          "RegCreateKeyExW");
    Check(RegSetValueExW(key, L"ShowCrashDialog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on),
                         sizeof on) == ERROR_SUCCESS,
          "RegSetValueExW");
    RegCloseKey(key);
  }
};

TEST(SapiTest, AVoiceThatCrashesEndsTheProgramAtOnceWithoutADialog) {
  Recording recording;
  CrashDialogOn dialog;
  const std::map<HWND, std::string> before = VisibleWindows();
  std::set<std::string> appeared;
  const ProgramRun run = RunProgram(L" Hello world", recording, "crash", [&] {
    for (const auto& window : VisibleWindows()) {
      if (before.count(window.first) == 0) appeared.insert("\"" + window.second + "\"");
    }
  });
  std::string windows;
  for (const std::string& title : appeared) windows += " " + title;
  EXPECT_TRUE(appeared.empty()) << "windows that appeared:" << windows;
  ASSERT_TRUE(run.finished) << "still running after " << kRunDeadlineMs << " ms";
  const long long crash_us = EngineEventUs("crash");
  ASSERT_GE(crash_us, 0) << "the engine did not get as far as its crash";
  EXPECT_EQ(run.exit_code, 0xC0000005u) << "the exit code is the access violation's";
  EXPECT_TRUE(run.boxes.empty());
  const double ended_after_ms = static_cast<double>(run.ended_us - crash_us) / 1000.0;
  EXPECT_LE(ended_after_ms, 1000.0);
  std::printf("   a voice that crashes: exit 0x%08lX, %.0f ms after the crash\n",
              static_cast<unsigned long>(run.exit_code), ended_after_ms);
}

TEST(SapiTest, AVoiceThatNeverFinishesIsGivenUpAndTheEngineCountsAsFailed) {
  Recording recording;
  ASSERT_TRUE(recording.Usable()) << "VOXIRA_SAPI_RECORDING and _RATE must name the recording";
  struct NeverDone {
    const char* name;
    std::string tail;
    std::string file;  // when set, written to file.txt and named by the tail
    std::string text;  // the one text the engine is given
    double limit_ms;   // 30 s and 250 ms a byte of it
    double max_run_ms;
  } cases[] = {
      {"Hello", " Hello", "", "Hello", 31250, 35000},
      {"a file of four short sentences", "", "The cat sat. A dog ran. Birds sing. It rains.",
       "\\u000d\\u000aThe cat sat.", 33500, 40000},
  };
  for (const NeverDone& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring tail = voxira_wine::WideFromAnsi(c.tail);
    if (!c.file.empty()) tail = L" \"" + WriteFile(L"file.txt", c.file) + L"\"";
    const ProgramRun run = RunProgram(tail, recording, "endless");
    ASSERT_TRUE(run.finished) << "still running after " << kRunDeadlineMs << " ms";
    EXPECT_EQ(run.exit_code, 0u);
    ASSERT_EQ(run.boxes.size(), 1u) << "the message once, however many texts are left";
    EXPECT_EQ(run.boxes[0].title, "VOXIRA ERROR");
    EXPECT_EQ(run.boxes[0].text, "Speech engine failed to initialize!");
    const std::vector<EngineText> texts = EngineTexts();
    ASSERT_EQ(texts.size(), 1u) << "no text after the first reaches the engine";
    EXPECT_EQ(texts[0].text, c.text);
    const double given_up_ms =
        static_cast<double>(run.boxes[0].seen_us - texts[0].arrived_us) / 1e3;
    EXPECT_GE(given_up_ms, c.limit_ms);
    const double run_ms = static_cast<double>(run.ended_us - run.started_us) / 1e3;
    EXPECT_LE(run_ms, c.max_run_ms);

    // What the speech API does with the sound once the voice is released
    // (just before the box): the tone, and whether the engine was told to
    // stop.
    recording.WaitUntil(run.ended_us + 500000);
    long long first_us = 0;
    const std::vector<short> samples =
        recording.Samples(run.started_us, run.ended_us + 500000, &first_us);
    const std::vector<Tone> tones = TonesIn(samples, first_us, recording.rate());
    std::string sound = "no tone";
    if (!tones.empty()) {
      sound = "tone " + std::to_string((tones.back().end_us - tones.front().start_us) / 1000) +
              " ms, ending " + std::to_string((tones.back().end_us - run.boxes[0].seen_us) / 1000) +
              " ms after the box and " +
              std::to_string((tones.back().end_us - run.ended_us) / 1000) + " ms after the exit";
    }
    const long long abort_us = EngineEventUs("abort");
    std::printf("   never done, %s: given up %.2f s after the text arrived, run %.2f s; %s; %s\n",
                c.name, given_up_ms / 1e3, run_ms / 1e3, sound.c_str(),
                abort_us < 0
                    ? "the engine was never asked to stop"
                    : ("asked to stop " + std::to_string((abort_us - run.boxes[0].seen_us) / 1000) +
                       " ms after the box")
                          .c_str());
  }
}

// Tails and files as people write them today: each reaches the engine as the
// text that was written, exactly. (The tones of these texts are not timed:
// the test above does that, and every timed run is one more chance for the
// recording to catch a break in Wine's audio under load.)
TEST(SapiTest, TextsReachTheEngineAsWritten) {
  const std::wstring kCafe = L"Caf\u00e9 \u2014 \u201cok\u201d costs \u20ac5 today.";
  const std::string kCafeUtf8 =
      "Caf\xC3\xA9 \xE2\x80\x94 \xE2\x80\x9Cok\xE2\x80\x9D costs \xE2\x82\xAC"
      "5 today.";
  const std::wstring kHello = L"\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440";
  const std::wstring kLineBreak = L"\r\n";
  struct Text {
    const char* name;
    std::wstring tail;               // after the quoted program path
    std::string file;                // when set, written to |file_name| and named by the tail
    std::vector<std::string> texts;  // what the engine is given, as its log writes it
    std::wstring file_name = L"file.txt";
  };
  const Text cases[] = {
      {"a tail in code page 1252", L" Caf\u00e9 cr\u00e8me", "", {"Caf\\u00e9 cr\\u00e8me"}},
      {"a Cyrillic tail", L" " + kHello, "", {Logged(kHello)}},
      {"a tail of one letter beyond the code page", L" \u0416", "", {"\\u0416"}},
      {"a CJK tail", L" \u4f60\u597d\u4e16\u754c", "", {"\\u4f60\\u597d\\u4e16\\u754c"}},
      {"a UTF-8 file", L"", kCafeUtf8, {Logged(kLineBreak + kCafe)}},
      {"a UTF-8 file with its mark", L"", "\xEF\xBB\xBF" + kCafeUtf8, {Logged(kLineBreak + kCafe)}},
      {"a UTF-16LE file with its mark",
       L"",
       voxira_wine::Utf16File(kCafe, false),
       {Logged(kLineBreak + kCafe)}},
      {"a UTF-16BE file with its mark",
       L"",
       voxira_wine::Utf16File(kCafe, true),
       {Logged(kLineBreak + kCafe)}},
      {"a file in code page 1252",
       L"",
       "Caf\xE9 \x97 \x93ok\x94 costs \x80"
       "5 today.",
       {Logged(kLineBreak + kCafe)}},
      // Under code page 1252 its bytes are read as that code page's letters,
      // as they always were.
      {"a file in code page 1251",
       L"",
       "\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0.",
       {Logged(L"\r\n\u00cf\u00f0\u00e8\u00e2\u00e5\u00f2 \u00ec\u00e8\u00f0.")}},
      {"a UTF-16 file ending in a lone surrogate and half a unit",
       L"",
       voxira_wine::Utf16File(L"Ok. Caf\u00e9\xD800", false) + "x",
       {Logged(L"\r\nOk."), Logged(L" Caf\u00e9\uFFFD\uFFFD")}},
      {"a file named beyond the code page",
       L"",
       "Hello there.",
       {Logged(L"\r\nHello there.")},
       L"\u041f\u0440\u0438\u0432\u0435\u0442.txt"},
      // The speech API reads a text up to a NUL: a space stands in for it.
      {"a file with a NUL",
       L"",
       std::string("One two three. Four\0 five six.", 30),
       {Logged(L"\r\nOne two three."), " Four  five six."}},
      {"a UTF-8 file with a bad byte",
       L"",
       "Caf\xC3\xA9 one, bad \xFF two.",
       {Logged(L"\r\nCaf\u00e9 one, bad \u00ff two.")}},
      {"a UTF-32 file with its mark",
       L"",
       voxira::oracle::Utf32File(U"Caf\u00e9 ok.", false),
       {Logged(L"\r\nCaf\u00e9 ok.")}},
      {"a UTF-16 file without a mark",
       L"",
       voxira::oracle::Utf16File(u"Caf\u00e9 \u2014 \u201cok\u201d costs \u20ac5 today.", false,
                                 false),
       {Logged(kLineBreak + kCafe)}},
      // Its bytes C9 92 are also UTF-8, but a tail is never guessed.
      {"a tail of code page 1252", L" REN\u00c9\u2019S BAR", "", {Logged(L"REN\u00c9\u2019S BAR")}},
  };
  Recording recording;
  for (const Text& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring tail = c.tail;
    if (!c.file.empty()) tail = L" \"" + WriteFile(c.file_name, c.file) + L"\"";
    const ProgramRun run = RunProgram(tail, recording);
    ASSERT_TRUE(run.finished) << "still running after " << kRunDeadlineMs << " ms";
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_TRUE(run.boxes.empty()) << run.boxes[0].title << ": " << run.boxes[0].text;
    std::vector<std::string> texts;
    for (const EngineText& text : EngineTexts()) texts.push_back(text.text);
    EXPECT_EQ(texts, c.texts);
  }
}

}  // namespace
