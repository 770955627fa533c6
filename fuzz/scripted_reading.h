#ifndef VOXIRA_FUZZ_SCRIPTED_READING_H_
#define VOXIRA_FUZZ_SCRIPTED_READING_H_

// A named file read aloud from memory, its reads scripted by the fuzzer,
// with the test kit's fakes handed no log, so that they do nothing but count
// and keep the chunks and large files stay cheap. The header of a fuzz case
// for it is five bytes:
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

#include "common/system_services.h"
#include "common/text.h"
#include "front/platform.h"
#include "front/run_command.h"
#include "fuzz_input.h"
#include "kit/fake_file_system.h"
#include "kit/fake_system_services.h"
#include "kit/fake_voices.h"
#include "oracle.h"
#include "speech/speak_text.h"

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

// Puts |file| into |files| as "f.txt", its reads going as |script| says,
// their sizes drawn from |sizes|, which must outlive the reading.
inline void AddScriptedFile(const std::string& file, const ReadScript& script, Sequence* sizes,
                            fakes::FakeFileSystem* files) {
  fakes::FakeFileSystem::Entry& entry = files->AddFile("f.txt", file);
  entry.size_hint = script.size_hint;
  if (script.fail_after != SIZE_MAX)
    entry.fail_reads_after = static_cast<int64_t>(script.fail_after);
  if (script.largest != 0) {
    entry.read_limit = [sizes, largest = script.largest] { return 1 + sizes->Below(largest); };
  }
}

// Reads |file| aloud as the reads of |script| hand it out and returns the
// chunks spoken, after checking what every reading must hold: the file is
// closed, every voice released, and the chunks joined are the text that was
// read (decoded as its first bytes say), less at most a blank remainder,
// which is not spoken.
inline std::vector<std::string> ReadAloud(const std::string& file, const ReadScript& script) {
  // The kit's fakes without a log: they only count and keep the chunks.
  fakes::FakeSystemServices services(nullptr);
  fakes::FakeFileSystem files(nullptr);
  fakes::FakeVoiceFactory voices(nullptr);
  Sequence sizes(script.seed);
  AddScriptedFile(file, script, &sizes, &files);
  Platform platform{services, files, voices};
  SpeechState speech;
  SpeakFile("f.txt", platform, speech);
  if (!files.searched.empty()) Fail("the reader searched");
  if (files.opened != std::vector<std::string>{"f.txt"}) Fail("opened another name, or twice");
  if (files.empty_reads != 0) Fail("read of zero bytes");
  if (services.boxes != 0) Fail("a message box while reading");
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
