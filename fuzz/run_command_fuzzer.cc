// ExtractCommandTail and RunCommand on any command line or tail, against the
// test kit's fakes, with a few entries in the fake file system. Every run ends
// in exactly one of the four ways (the about box; the two engine error
// boxes; the file read aloud; the text spoken), returns 0 and releases every
// voice object it made.
//
// Input: one byte of flags, one byte giving the length of the command line
// (or, with the flag, of the tail itself), those bytes, then the contents of
// the file "a.txt".
//   bit 0: the bytes are the tail itself, NUL bytes and all; else they are a
//          command line, which ends at its first NUL as on Windows;
//   bit 1: no voice object can be created;
//   bit 2: Speak fails;
//   bit 3: every poll fails;
//   bits 4-5: polls that answer "busy" before "done".

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "front/command_tail.h"
#include "front/run_command.h"
#include "fuzz_input.h"
#include "kit/fake_platform.h"
#include "oracle.h"
#include "oracle/about_text.h"
#include "speech/speak_text.h"

namespace {

// The usage request, as the user types it: the tail "?" or "/?" and nothing
// else, byte for byte. No letter case, spaces or quotes make another tail
// one: "\"?\"", " ?" and "/? " are texts to speak.
bool IsUsageTail(const std::string& tail) { return tail == "?" || tail == "/?"; }

bool Contains(const std::vector<std::string>& log, const std::string& event) {
  for (const std::string& e : log) {
    if (e == event) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace voxira;
  fuzz::FuzzInput in(data, size);
  const uint8_t flags = in.Byte();
  const size_t length = in.Byte();
  std::string line;
  for (size_t i = 0; i < length; ++i) line += static_cast<char>(in.Byte());
  const std::string file = in.Rest();

  std::string tail;
  if (flags & 1) {
    tail = line;
  } else {
    tail = ExtractCommandTail(line.substr(0, line.find('\0')));
    if (tail.size() > line.size()) fuzz::Fail("the tail is longer than the command line");
    if (!tail.empty() && tail[0] == ' ') fuzz::Fail("the tail begins with a space");
  }

  fakes::FakePlatform f;
  f.voices.script.creation_fails = (flags & 2) != 0;
  f.voices.script.speak_fails = (flags & 4) != 0;
  f.voices.script.polls_fail = (flags & 8) != 0;
  f.voices.script.busy_polls = (flags >> 4) & 3;
  struct File {
    const char* name;
    std::string contents;
    bool can_open;
  };
  const File files[] = {
      {"a.txt", file, true},
      {"b c.txt", "One. Two.\r\nThree", true},
      {"locked.txt", "Never read.", false},
      {"dir/x.txt", "Inside.", true},
      {"DATE", "A file named like a keyword.", true},
  };
  for (const File& entry : files)
    f.files.AddFile(entry.name, entry.contents).can_open = entry.can_open;
  FoundEntry folder;
  folder.directory = true;
  f.files.AddEntry("dir", folder);
  FoundEntry hidden;
  hidden.hidden = true;
  f.files.AddEntry(".hidden", hidden);
  FoundEntry device;
  device.system = true;
  f.files.AddEntry("dev", device);

  if (RunCommand(tail, f.platform, f.speech) != 0) fuzz::Fail("exit code other than 0");
  if (f.voices.created != f.voices.released) fuzz::Fail("a voice object was not released");
  if (f.files.open_files != 0) fuzz::Fail("a file was left open");

  const std::string about = std::string("box about About VOXIRA | ") + oracle::kAboutText;
  const std::vector<std::string> engine_failed = {
      "create failed",
      "box error VOXIRA ERROR | Speech engine failed to initialize!",
      "box error VOXIRA ERROR | Error: no compatible speech engine found.",
  };
  const bool showed_about = Contains(f.log, about);
  const bool showed_failure = Contains(f.log, engine_failed.back());
  const bool read_file = !f.files.kept.empty();
  const bool spoke_text = !showed_about && !showed_failure && !read_file;
  if (showed_about + showed_failure + read_file != 1 && !spoke_text) {
    fuzz::Fail("more than one end");
  }

  if (showed_about != IsUsageTail(tail)) fuzz::Fail("about box without a usage request");
  if (showed_about && (f.log.size() != 1 || f.voices.creation_attempts != 0)) {
    fuzz::Fail("the about box did more than show itself");
  }
  if (!showed_about && showed_failure != f.voices.script.creation_fails) {
    fuzz::Fail("engine failure shown when the engine works, or not shown when it fails");
  }
  if (showed_failure && f.log != engine_failed)
    fuzz::Fail("engine failure did more than two boxes");
  if (read_file) {
    std::vector<std::string> want;
    if (f.files.opened.size() > 1) fuzz::Fail("more than one open");
    for (const File& entry : files) {
      if (!f.files.opened.empty() && f.files.opened[0] == entry.name && entry.can_open) {
        want = fuzz::LiteralReadAloud(fuzz::LiteralDecodeFile(entry.contents));
      }
    }
    if (f.voices.spoken != want) fuzz::Fail("the file was not read as the literal loop reads it");
  }
  if (spoke_text) {
    if (!f.files.opened.empty()) fuzz::Fail("a file was opened, but the tail was spoken");
    if (f.voices.spoken.size() != 1 || f.voices.spoken[0].empty()) {
      fuzz::Fail("not exactly one non-empty text spoken");
    }
  }
  return 0;
}
