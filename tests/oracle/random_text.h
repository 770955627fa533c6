#ifndef VOXIRA_TESTS_ORACLE_RANDOM_TEXT_H_
#define VOXIRA_TESTS_ORACLE_RANDOM_TEXT_H_

#include <random>
#include <string>
#include <vector>

namespace voxira {
namespace oracle {

// A text of up to |max_length| bytes (a little more at most) made of
// |pieces| picked at random: the generated inputs that fast code is checked
// against its word-for-word version on.
inline std::string RandomMix(std::mt19937& random, const std::vector<std::string>& pieces,
                             size_t max_length) {
  std::uniform_int_distribution<size_t> length(0, max_length);
  std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
  std::string text;
  const size_t n = length(random);
  while (text.size() < n) text += pieces[pick(random)];
  return text;
}

}  // namespace oracle
}  // namespace voxira

#endif  // VOXIRA_TESTS_ORACLE_RANDOM_TEXT_H_
