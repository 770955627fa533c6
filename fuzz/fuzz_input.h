#ifndef VOXIRA_FUZZ_FUZZ_INPUT_H_
#define VOXIRA_FUZZ_FUZZ_INPUT_H_

// Takes the parameters of a fuzz case off the front of the fuzzer's bytes,
// leaving the rest as the text under test. Missing bytes read as zero, so
// every input, even an empty one, is a valid case.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace voxira {
namespace fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t Byte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }

  // Four bytes, little-endian, as a signed number: any value at all.
  int32_t Int32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
    return static_cast<int32_t>(v);
  }

  // Everything that is left.
  std::string Rest() {
    std::string rest(reinterpret_cast<const char*>(data_), size_);
    data_ += size_;
    size_ = 0;
    return rest;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

// A small, fixed pseudo-random sequence, so that a fuzz case is repeatable
// from its bytes alone.
class Sequence {
 public:
  explicit Sequence(uint32_t seed) : state_(seed | 1) {}

  // A number from 0 to |bound| - 1.
  uint32_t Below(uint32_t bound) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_ % bound;
  }

 private:
  uint32_t state_;
};

// Aborts with |what| on stderr, so that libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace fuzz
}  // namespace voxira

#endif  // VOXIRA_FUZZ_FUZZ_INPUT_H_
