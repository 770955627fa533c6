// Reading large files aloud: the fuzzer's bytes repeated up to 16 KiB
// to 2 MiB, past the sizes at which the reader compacts its pending text and
// changes how it keeps track of it. The literal loop is far too slow for
// them; instead the chunks must be the same however the file is read (in
// pieces of sizes the fuzzer chooses with the size it chooses reported by the
// open, or in whole buffers with no size known), and each reading must add
// up to the text that was read, as in the file_reader target. Both readings
// use the upper-casing the fuzzer chooses.
//
// Input: the header of scripted_reading.h (a read failure after steps of
// 8 KiB; in the shape byte, bits 2-4 give the size, 16 KiB times 2 to that
// power, and bits 5-7 pick one of oracle::kUpperCasings, ASCII first), then
// the bytes to repeat.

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
  const uint8_t shape = TakeReadScript(in, 8192, &script);
  const std::string body = in.Rest();
  if (body.empty()) return 0;
  const size_t length = size_t{16 * 1024} << ((shape >> 2) & 7);
  std::string file;
  file.reserve(length + body.size());
  while (file.size() < length) file += body;
  script.size_hint = SizeHintFor(file.size(), shape);

  const voxira::oracle::UpperCasing upper_case = UpperCasingFor(shape >> 5u).upper;
  ReadScript whole;
  whole.fail_after = script.fail_after;
  if (ReadAloudUpperCased(file, script, upper_case) != ReadAloudUpperCased(file, whole, upper_case))
    Fail("chunks depend on how the file is read");
  return 0;
}
