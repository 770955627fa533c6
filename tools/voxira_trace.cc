// voxira-trace: runs VOXIRA's own routines against a recording stand-in for
// the desktop and the speech engine, and prints what they did, one event a
// line, so that the behaviour can be checked from any language.
//
//   voxira-trace tail                  command line on stdin -> its tail
//   voxira-trace run [--now YYYY-MM-DDTHH:MM:SS] [--no-engine]
//                                      command tail on stdin -> speak/box/exit
//   voxira-trace split POS             text on stdin -> cut position
//   voxira-trace chunks [--count] FILE the chunks the file is read aloud in
//
// Texts are escaped: printable ASCII as it is, except \\ \r \n \t, and every
// other byte as \xHH.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "common/desktop.h"
#include "front/command_tail.h"
#include "front/platform.h"
#include "front/run_command.h"
#include "reader/file_reader.h"
#include "reader/file_system.h"
#include "reader/sentence_end.h"
#include "speech/speak_text.h"
#include "speech/voice.h"

namespace voxira {
namespace {

std::string Escape(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c >= 0x20 && c <= 0x7e) {
          out += static_cast<char>(c);
        } else {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        }
    }
  }
  return out;
}

void PrintLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

std::string ReadAllStdin() {
  std::string all;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), stdin)) > 0) all.append(buffer, got);
  return all;
}

class TraceDesktop : public Desktop {
 public:
  explicit TraceDesktop(const LocalTime* fixed) : fixed_(fixed) {}

  LocalTime Now() override {
    if (fixed_ != nullptr) return *fixed_;
    const std::time_t now = std::time(nullptr);
    return LocalTimeFrom(*std::localtime(&now));
  }
  void UpperCase(std::string* text) override { UpperCaseAscii(text); }
  void ShowMessageBox(const std::string& text, const std::string& title, uint32_t style) override {
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%04x", static_cast<unsigned>(style));
    PrintLine("box " + std::string(hex) + " " + Escape(title) + " | " + Escape(text));
  }
  void Pause(int) override {}
  // Pauses take no time here, and its voices are done at once.
  int64_t Milliseconds() override { return 0; }

 private:
  const LocalTime* fixed_;
};

// Counts chunks instead of printing them, for benchmarks.
struct ChunkCount {
  uint64_t chunks = 0;
  uint64_t bytes = 0;
};

// A voice that is done at once. Every SpeakText call that gets as far as the
// engine creates exactly one, so one "speak" line is printed per call when
// the voice is released: its text, or nothing for the probe. With the engine
// missing only the probe gets that far, and it prints its line at once.
class TraceVoice : public Voice {
 public:
  explicit TraceVoice(ChunkCount* count) : count_(count) {}

  // One voice is alive at a time, and a file makes one per chunk: keep the
  // last one's memory for the next rather than going to the heap each time.
  static void* operator new(size_t size) {
    if (spare_ != nullptr && size == sizeof(TraceVoice)) return std::exchange(spare_, nullptr);
    return ::operator new(size);
  }
  static void operator delete(void* p, size_t size) {
    if (spare_ == nullptr && size == sizeof(TraceVoice)) {
      spare_ = p;
    } else {
      ::operator delete(p);
    }
  }

  ~TraceVoice() override {
    if (count_ != nullptr) {
      ++count_->chunks;
    } else {
      PrintLine("speak " + Escape(text_));
    }
  }
  bool Speak(std::string_view text) override {
    if (count_ != nullptr) {
      count_->bytes += text.size();
    } else {
      text_ = text;
    }
    return true;
  }
  bool WaitUntilDone(int, bool* finished) override {
    *finished = true;
    return true;
  }

 private:
  ChunkCount* count_;
  std::string text_;
  static void* spare_;
};

void* TraceVoice::spare_ = nullptr;

class TraceVoices : public VoiceFactory {
 public:
  TraceVoices(bool engine_missing, ChunkCount* count)
      : engine_missing_(engine_missing), count_(count) {}
  std::unique_ptr<Voice> CreateVoice() override {
    if (engine_missing_) {
      PrintLine("speak ");
      return nullptr;
    }
    return std::unique_ptr<Voice>(new TraceVoice(count_));
  }

 private:
  bool engine_missing_;
  ChunkCount* count_;
};

bool ParseLocalTime(const char* text, LocalTime* t) {
  char extra;
  return std::sscanf(text, "%4d-%2d-%2dT%2d:%2d:%2d%c", &t->year, &t->month, &t->day, &t->hour,
                     &t->minute, &t->second, &extra) == 6;
}

int Usage() {
  std::fputs(
      "usage: voxira-trace tail\n"
      "       voxira-trace run [--now YYYY-MM-DDTHH:MM:SS] [--no-engine]\n"
      "       voxira-trace split POS\n"
      "       voxira-trace chunks [--count] FILE\n",
      stderr);
  return 2;
}

int Tail() {
  std::string line = ReadAllStdin();
  line = line.substr(0, line.find('\0'));  // the command line ends at its NUL
  PrintLine(Escape(ExtractCommandTail(line)));
  return 0;
}

int Run(int argc, char** argv) {
  LocalTime fixed;
  bool have_time = false;
  bool engine_missing = false;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--now") == 0 && i + 1 < argc && ParseLocalTime(argv[i + 1], &fixed)) {
      have_time = true;
      ++i;
    } else if (std::strcmp(argv[i], "--no-engine") == 0) {
      engine_missing = true;
    } else {
      return Usage();
    }
  }
  const std::string tail = ReadAllStdin();
  TraceDesktop desktop(have_time ? &fixed : nullptr);
  std::unique_ptr<FileSystem> files = FileSystem::Create();
  TraceVoices voices(engine_missing, nullptr);
  Platform platform{desktop, *files, voices};
  gEngineFailed = 0;
  const int32_t code = RunCommand(tail, platform);
  PrintLine("exit " + std::to_string(code));
  return 0;
}

int Split(int argc, char** argv) {
  if (argc != 1) return Usage();
  char* end = nullptr;
  const long position = std::strtol(argv[0], &end, 10);
  if (end == argv[0] || *end != '\0') return Usage();
  const std::string text = ReadAllStdin();
  PrintLine(std::to_string(FindSentenceEnd(text, static_cast<int32_t>(position))));
  return 0;
}

int Chunks(int argc, char** argv) {
  bool count_only = false;
  if (argc == 2 && std::strcmp(argv[0], "--count") == 0) {
    count_only = true;
    ++argv;
    --argc;
  }
  if (argc != 1) return Usage();
  const std::string name = argv[0];
  TraceDesktop desktop(nullptr);
  std::unique_ptr<FileSystem> files = FileSystem::Create();
  ChunkCount count;
  TraceVoices voices(false, count_only ? &count : nullptr);
  Platform platform{desktop, *files, voices};
  gEngineFailed = 0;
  if (MatchesExistingFile(name, *files)) ReadFileThrough(name, platform);
  if (count_only) {
    PrintLine(std::to_string(count.chunks) + " " + std::to_string(count.bytes));
  } else {
    PrintLine("exit 0");
  }
  return 0;
}

}  // namespace
}  // namespace voxira

int main(int argc, char** argv) {
  if (argc < 2) return voxira::Usage();
  const std::string command = argv[1];
  if (command == "tail" && argc == 2) return voxira::Tail();
  if (command == "run") return voxira::Run(argc - 2, argv + 2);
  if (command == "split") return voxira::Split(argc - 2, argv + 2);
  if (command == "chunks") return voxira::Chunks(argc - 2, argv + 2);
  return voxira::Usage();
}
