#include "oracle.h"

#include "oracle/literal_reader.h"

namespace voxira {
namespace fuzz {

int32_t LiteralFindSentenceEnd(const std::string& text, int32_t position) {
  return oracle::FindSentenceEnd(text, position);
}

std::vector<std::string> LiteralReadAloud(const std::string& file) {
  return oracle::ReadAloud(file);
}

}  // namespace fuzz
}  // namespace voxira
