#ifndef VOXIRA_FUZZ_UPPER_CASED_READING_H_
#define VOXIRA_FUZZ_UPPER_CASED_READING_H_

// A named file read aloud under any of the upper-casings the reader may be
// handed, for the targets that compare its chunks.

#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "fuzz_input.h"
#include "kit/fake_system_services.h"
#include "oracle/upper_casings.h"
#include "reader/file_reader.h"
#include "scripted_reading.h"

namespace voxira {
namespace fuzz {

// Reads |file| aloud with |upper_case| for the vowel test, its reads going
// as |script| says, and returns the chunks. The ASCII upper-casing is the
// fake system services', so those readings take the whole path of
// scripted_reading.h and its checks; the others call ReadFileAloud
// directly, and the checks that do not depend on the upper-casing are left
// to the ASCII readings.
inline std::vector<std::string> ReadAloudUpperCased(const std::string& file,
                                                    const ReadScript& script,
                                                    oracle::UpperCasing upper_case) {
  if (upper_case == oracle::kUpperCasings[0].upper) return ReadAloud(file, script);
  fakes::FakeFileSystem files(nullptr);
  Sequence sizes(script.seed);
  AddScriptedFile(file, script, &sizes, &files);
  std::vector<std::string> spoken;
  ReadFileAloud("f.txt", files, upper_case, fakes::Cp1252Characters(),
                [&](std::string_view chunk, TextEncoding) { spoken.emplace_back(chunk); });
  if (files.open_files != 0) Fail("the file was left open");
  return spoken;
}

}  // namespace fuzz
}  // namespace voxira

#endif  // VOXIRA_FUZZ_UPPER_CASED_READING_H_
