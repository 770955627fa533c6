// The line rules and the whole reading of a named file aloud, on any file
// bytes, read in pieces of sizes the fuzzer chooses, and perhaps cut short by
// a failing read:
//   - ReadFileAloud speaks exactly the chunks of the literal reading loop
//     over the bytes that were read (decoded first when they begin with a
//     UTF-8 or UTF-16 mark), both under the upper-casing the fuzzer chooses;
//   - those chunks, joined, are the text that was read: the file's lines (up
//     to the first 0x1A; CR and CR LF end a line, LF does not), each behind
//     a CR LF and with each LF in it turned into CR LF, less at most a
//     remainder of spaces, tabs, CRs and LFs at the end, which is not spoken;
//   - the file is closed and every voice object released.
//
// Input: the header of scripted_reading.h (a read failure after steps of 4
// bytes; in the shape byte, bits 2 and up pick one of oracle::kUpperCasings,
// ASCII first), then the file's bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "oracle.h"
#include "scripted_reading.h"
#include "upper_cased_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace voxira::fuzz;
  FuzzInput in(data, size);
  ReadScript script;
  const uint8_t shape = TakeReadScript(in, 4, &script);
  const std::string file = in.Rest();
  script.size_hint = SizeHintFor(file.size(), shape);

  const voxira::oracle::UpperCasing upper_case = UpperCasingFor(shape >> 2u).upper;

  const std::string got = file.substr(0, std::min(file.size(), script.fail_after));
  // A file in the ANSI code page is its own text; one with a byte-order mark
  // is decoded first.
  if (ReadAloudUpperCased(file, script, upper_case) !=
      LiteralReadAloud(LiteralDecodeFile(got), upper_case)) {
    Fail("chunks differ from the literal loop");
  }
  return 0;
}
