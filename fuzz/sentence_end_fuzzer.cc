// FindSentenceEnd on any bytes and any search position: it ends, answers 0 or
// a position within the text, and agrees with the literal steps under the
// same upper-casing.
//
// Input: one byte choosing how the position is made (its value modulo 3) and
// the upper-casing (the value divided by 3 picks one of
// oracle::kUpperCasings, ASCII first), the position's bytes, then the text.
//   mode 0: four bytes, any 32-bit value (negative, far past the end);
//   mode 1: one signed byte, a position near the start;
//   mode 2: one signed byte added to the text's length, near the end.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "oracle.h"
#include "reader/file_reader.h"
#include "reader/sentence_end.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace voxira;
  fuzz::FuzzInput in(data, size);
  const uint8_t choice = in.Byte();
  const uint8_t mode = choice % 3;
  const oracle::NamedUpperCasing& casing = fuzz::UpperCasingFor(choice / 3u);
  const int32_t raw = mode == 0 ? in.Int32() : static_cast<int8_t>(in.Byte());
  const std::string text = in.Rest();
  const int32_t position = mode == 2 ? static_cast<int32_t>(text.size()) + raw : raw;

  const int32_t cut = FindSentenceEnd(text, position, ClassesFor(casing.upper));
  if (cut < 0 || cut > static_cast<int64_t>(text.size())) fuzz::Fail("cut outside the text");
  if (cut != fuzz::LiteralFindSentenceEnd(text, position, casing.upper))
    fuzz::Fail("differs from the literal steps");
  return 0;
}
