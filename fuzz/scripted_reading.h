#ifndef VOXIRA_FUZZ_SCRIPTED_READING_H_
#define VOXIRA_FUZZ_SCRIPTED_READING_H_

// The file branch run on a file in memory whose reads are scripted by the
// fuzzer, with a desktop and a voice that do nothing but count and record,
// so that large files stay cheap. The header of a fuzz case for it is five
// bytes:
//   two bytes seeding the read sizes;
//   one byte for the largest read (0: whatever is asked for);
//   one byte for a read failure (0: none; n: reads fail once n - 1 units,
//   of a size the target chooses, have been read);
//   one byte for the file's shape: bits 0-1 choose the size the open reports
//   (unknown, exact, half, double); the target may use the others.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/desktop.h"
#include "common/text.h"
#include "front/platform.h"
#include "front/run_command.h"
#include "fuzz_input.h"
#include "oracle.h"
#include "reader/file_reader.h"
#include "reader/file_system.h"
#include "speech/speak_text.h"
#include "speech/voice.h"

namespace voxira {
namespace fuzz {

// How the reads of the file go.
struct ReadScript {
  uint32_t seed = 0;
  uint32_t largest = 0;          // 0: as much as asked for, else 1 to this many
  size_t fail_after = SIZE_MAX;  // reads fail once this many bytes are read
  int64_t size_hint = -1;        // what the open reports as the file's size
};

// Takes the header off |in|; |failure_unit| bytes per step of the failure
// byte. Returns the shape byte.
inline uint8_t TakeReadScript(FuzzInput& in, size_t failure_unit, ReadScript* script) {
  script->seed = in.Byte() | static_cast<uint32_t>(in.Byte()) << 8;
  script->largest = in.Byte();
  const uint8_t failure = in.Byte();
  if (failure != 0) script->fail_after = static_cast<size_t>(failure - 1) * failure_unit;
  return in.Byte();
}

// The size the open reports for a file of |length| bytes and |shape|.
inline int64_t SizeHintFor(size_t length, uint8_t shape) {
  const int64_t n = static_cast<int64_t>(length);
  const int64_t hints[] = {-1, n, n / 2, n * 2};
  return hints[shape & 3];
}

// A file in memory whose reads return as few bytes as the script says.
class ScriptedFile : public OpenFile {
 public:
  ScriptedFile(const std::string& contents, const ReadScript& script, int* open_files)
      : contents_(contents), script_(script), sizes_(script.seed), open_files_(open_files) {
    ++*open_files_;
  }
  ~ScriptedFile() override { --*open_files_; }

  int64_t SizeHint() const override { return script_.size_hint; }

  int64_t Read(char* buffer, size_t size) override {
    if (size == 0) Fail("read of zero bytes");
    if (at_ >= script_.fail_after) return -1;
    size_t n = std::min({size, contents_.size() - at_, script_.fail_after - at_});
    if (script_.largest != 0) n = std::min<size_t>(n, 1 + sizes_.Below(script_.largest));
    contents_.copy(buffer, n, at_);
    at_ += n;
    return static_cast<int64_t>(n);
  }

 private:
  const std::string& contents_;
  const ReadScript script_;
  Sequence sizes_;
  int* open_files_;
  size_t at_ = 0;
};

// One file, "f.txt", opened as a ScriptedFile.
class ScriptedFileSystem : public FileSystem {
 public:
  ScriptedFileSystem(const std::string& contents, const ReadScript& script)
      : contents_(contents), script_(script) {}

  std::string SearchPatternFor(const std::string& name) const override { return name; }
  std::unique_ptr<DirectorySearch> FindFirst(const std::string&, FoundEntry*) override {
    Fail("the reader searched");
  }
  void KeepUntilShutdown(std::unique_ptr<DirectorySearch>) override {}
  std::unique_ptr<OpenFile> OpenForReading(const std::string& name) override {
    if (name != "f.txt" || ++opens != 1) Fail("opened another name, or twice");
    return std::unique_ptr<OpenFile>(new ScriptedFile(contents_, script_, &open_files));
  }

  int opens = 0;
  int open_files = 0;

 private:
  const std::string& contents_;
  const ReadScript script_;
};

// A desktop that never pauses and shows no box.
class QuietDesktop : public Desktop {
 public:
  LocalTime Now() override { return LocalTime{}; }
  void UpperCase(std::string* text) override { UpperCaseAscii(text); }
  void ShowMessageBox(const std::string&, const std::string&, uint32_t) override {
    Fail("a message box while reading");
  }
  void Pause(int) override {}
  int64_t Milliseconds() override { return 0; }
};

// Voices that are done at once and record what they were given.
class RecordingVoices : public VoiceFactory {
 public:
  class RecordingVoice : public Voice {
   public:
    explicit RecordingVoice(RecordingVoices* voices) : voices_(voices) {}
    ~RecordingVoice() override { ++voices_->released; }
    bool Speak(std::string_view text) override {
      voices_->spoken.emplace_back(text);
      return true;
    }
    bool WaitUntilDone(int, bool* finished) override {
      *finished = true;
      return true;
    }

   private:
    RecordingVoices* voices_;
  };

  std::unique_ptr<Voice> CreateVoice() override {
    ++created;
    return std::unique_ptr<Voice>(new RecordingVoice(this));
  }

  int created = 0;
  int released = 0;
  std::vector<std::string> spoken;
};

// Reads |file| aloud as the reads of |script| hand it out and returns the
// chunks spoken, after checking what every reading must hold: the file is
// closed, every voice released, and the chunks joined are the text that was
// read (decoded as its first bytes say), less at most a blank remainder,
// which is not spoken.
inline std::vector<std::string> ReadAloud(const std::string& file, const ReadScript& script) {
  ScriptedFileSystem files(file, script);
  QuietDesktop desktop;
  RecordingVoices voices;
  Platform platform{desktop, files, voices};
  gEngineFailed = 0;
  ReadFileThrough("f.txt", platform);
  if (files.open_files != 0) Fail("the file was left open");
  if (voices.created != voices.released) Fail("a voice object was not released");

  // A failed read ends the reading as the end of the file would.
  const std::string read =
      LiteralTextRead(LiteralDecodeFile(file.substr(0, std::min(file.size(), script.fail_after))));
  size_t at = 0;
  for (const std::string& chunk : voices.spoken) {
    if (chunk.empty()) Fail("an empty chunk was spoken");
    if (read.compare(at, chunk.size(), chunk) != 0) Fail("spoken text is not what was read");
    at += chunk.size();
  }
  if (!IsBlank(read.substr(at))) Fail("text was lost");
  return voices.spoken;
}

}  // namespace fuzz
}  // namespace voxira

#endif  // VOXIRA_FUZZ_SCRIPTED_READING_H_
