// The line rules and the whole file branch on any file bytes, read in pieces
// of sizes the fuzzer chooses, and perhaps cut short by a failing read:
//   - ReadFileAloud speaks exactly the chunks of the literal reading loop
//     over the bytes that were read;
//   - those chunks, joined, are the text that was read: the file's lines (up
//     to the first 0x1A; CR and CR LF end a line, LF does not), each behind
//     a CR LF and with each LF in it turned into CR LF, less at most a
//     remainder of spaces, tabs, CRs and LFs at the end, which is not spoken;
//   - the file is closed and every voice object released.
//
// Input: two bytes seeding the read sizes, one byte for the largest read (0:
// whatever is asked for), one byte for a read failure (0: none; n: reads fail
// once 4 * (n - 1) bytes have been read), then the file's bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_platform.h"
#include "fuzz_input.h"
#include "oracle.h"
#include "reader/file_reader.h"
#include "speech/speak_text.h"

namespace voxira {
namespace {

// How the reads of the file go.
struct ReadScript {
  uint32_t seed = 0;
  uint32_t largest = 0;      // 0: as much as asked for, else 1 to this many
  size_t fail_after = SIZE_MAX;  // reads fail once this many bytes are read
};

// A file in memory whose reads return as few bytes as the script says.
class ScriptedFile : public OpenFile {
 public:
  ScriptedFile(const std::string& contents, const ReadScript& script, int* open_files)
      : contents_(contents), script_(script), sizes_(script.seed), open_files_(open_files) {
    ++*open_files_;
  }
  ~ScriptedFile() override { --*open_files_; }

  int64_t Read(char* buffer, size_t size) override {
    if (size == 0) fuzz::Fail("read of zero bytes");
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
  fuzz::Sequence sizes_;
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
    fuzz::Fail("the reader searched");
  }
  void KeepUntilShutdown(std::unique_ptr<DirectorySearch>) override {}
  std::unique_ptr<OpenFile> OpenForReading(const std::string& name) override {
    if (name != "f.txt" || ++opens != 1) fuzz::Fail("opened another name, or twice");
    return std::unique_ptr<OpenFile>(new ScriptedFile(contents_, script_, &open_files));
  }

  int opens = 0;
  int open_files = 0;

 private:
  const std::string& contents_;
  const ReadScript script_;
};

// The text the reading loop builds from |file|, written out plainly: every
// line behind a CR LF, its LFs turned into CR LF.
std::string TextRead(const std::string& file) {
  const std::string text = file.substr(0, file.find('\x1a'));
  std::string read;
  size_t at = 0;
  while (at < text.size()) {
    read += "\r\n";
    for (; at < text.size() && text[at] != '\r'; ++at) {
      if (text[at] == '\n') {
        read += "\r\n";
      } else {
        read += text[at];
      }
    }
    if (at < text.size()) ++at;  // the CR
    if (at < text.size() && text[at] == '\n') ++at;
  }
  return read;
}

bool IsBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace
}  // namespace voxira

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace voxira;
  fuzz::FuzzInput in(data, size);
  ReadScript script;
  script.seed = in.Byte() | static_cast<uint32_t>(in.Byte()) << 8;
  script.largest = in.Byte();
  const uint8_t failure = in.Byte();
  if (failure != 0) script.fail_after = 4 * static_cast<size_t>(failure - 1);
  const std::string file = in.Rest();
  // A failed read ends the reading as the end of the file would.
  const std::string got = file.substr(0, std::min(file.size(), script.fail_after));

  ScriptedFileSystem files(file, script);
  fakes::EventLog log;
  fakes::FakeDesktop desktop(&log);
  fakes::FakeVoiceFactory voices(&log);
  Platform platform{desktop, files, voices};
  gEngineFailed = 0;
  ReadFileAloud("f.txt", platform);

  if (files.open_files != 0) fuzz::Fail("the file was left open");
  if (voices.created != voices.released) fuzz::Fail("a voice object was not released");
  if (voices.spoken != fuzz::LiteralReadAloud(got)) fuzz::Fail("chunks differ from the literal loop");

  const std::string read = TextRead(got);
  std::string spoken;
  for (const std::string& chunk : voices.spoken) {
    if (chunk.empty()) fuzz::Fail("an empty chunk was spoken");
    spoken += chunk;
  }
  if (read.compare(0, spoken.size(), spoken) != 0) fuzz::Fail("spoken text is not what was read");
  if (!IsBlank(read.substr(std::min(spoken.size(), read.size())))) fuzz::Fail("text was lost");
  return 0;
}
