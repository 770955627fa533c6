// voxira-trace: runs VOXIRA's own routines against the test kit's recording
// fakes of the system services and the speech engine (the files are real),
// and prints what they did, one event a line, so that the behaviour can be
// checked from any language.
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
#include <memory>
#include <string>

#include "common/system_services.h"
#include "front/command_tail.h"
#include "front/platform.h"
#include "front/run_command.h"
#include "kit/event_log.h"
#include "kit/fake_system_services.h"
#include "kit/fake_voices.h"
#include "reader/existing_file.h"
#include "reader/file_reader.h"
#include "reader/file_system.h"
#include "reader/sentence_end.h"
#include "speech/speak_text.h"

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

// Prints what the fakes wrote to |log|, one line an event, in the trace's
// terms: every voice object as one "speak" line with the text it was given
// (none for the probe), also when it could not be made, and every box.
// Pauses, polls and the file system's own events are left out.
void PrintEvents(const fakes::EventLog& log) {
  std::string text;
  for (const std::string& event : log) {
    if (event == "create") {
      text.clear();
    } else if (event.compare(0, 6, "speak ") == 0) {
      text = event.substr(6);
    } else if (event == "release") {
      PrintLine("speak " + Escape(text));
    } else if (event == "create failed") {
      PrintLine("speak ");
    } else if (event.compare(0, 4, "box ") == 0) {
      PrintLine(Escape(event));
    }
  }
}

// The local time now, for a run without --now.
LocalTime LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  return LocalTimeFrom(*std::localtime(&now));
}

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
  fakes::EventLog log;
  fakes::FakeSystemServices services(&log);
  services.now = have_time ? fixed : LocalTimeNow();
  std::unique_ptr<FileSystem> files = FileSystem::Create();
  fakes::FakeVoiceFactory voices(&log);
  voices.script.creation_fails = engine_missing;
  voices.keep_texts = false;
  Platform platform{services, *files, voices};
  SpeechState speech;
  const int32_t code = RunCommand(tail, platform, speech);
  PrintEvents(log);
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
  // Counting keeps no log and no text, so that a file of any size can be
  // read in little memory.
  fakes::EventLog log;
  fakes::FakeSystemServices services(count_only ? nullptr : &log);
  services.now = LocalTimeNow();
  std::unique_ptr<FileSystem> files = FileSystem::Create();
  fakes::FakeVoiceFactory voices(count_only ? nullptr : &log);
  voices.keep_texts = false;
  SpeechState speech;
  // Each chunk is printed once it has been spoken, as the file is read, so
  // that a reading can be watched (and held up) through the output.
  if (MatchesExistingFile(name, *files)) {
    ReadFileAloud(
        name, *files, [&](std::string* text) { services.UpperCase(text); },
        AnsiCharactersOf(services),
        [&](std::string_view chunk, TextEncoding encoding) {
          SpeakText(chunk, encoding, voices, services, speech);
          PrintEvents(log);
          log.clear();
        });
  }
  if (count_only) {
    PrintLine(std::to_string(voices.released) + " " + std::to_string(voices.text_bytes));
  } else {
    PrintEvents(log);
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
