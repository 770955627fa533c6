// The choice of path that the UTF-16 decoder takes, until it decodes one way
// only.
#ifndef VOXIRA_SRC_READER_SIMD_BYTES_H_
#define VOXIRA_SRC_READER_SIMD_BYTES_H_

namespace voxira {
namespace simd {

enum class Path {
  kFast,    // sixteen units at a time where the processor allows it
  kScalar,  // one unit at a time
};

}  // namespace simd
}  // namespace voxira

#endif  // VOXIRA_SRC_READER_SIMD_BYTES_H_
