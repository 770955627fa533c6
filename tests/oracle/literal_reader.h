#ifndef VOXIRA_TESTS_ORACLE_LITERAL_READER_H_
#define VOXIRA_TESTS_ORACLE_LITERAL_READER_H_

// Word-for-word transcriptions of the sentence splitter and of the reading
// loop, written for obviousness rather than speed. The code in src/reader,
// which streams, must give exactly the same answers, under the same
// upper-casing for the vowel test (plain ASCII unless one is given).

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/text.h"
#include "oracle/upper_casings.h"

namespace voxira {
namespace oracle {

// The splitter, step by step, positions 1-based, T[n + 1] reading as a
// space. A second restart from position 1 within one call gives 0.
inline int32_t FindSentenceEnd(const std::string& t, int32_t position,
                               UpperCasing upper_case = UpperCaseAscii) {
  const int64_t n = static_cast<int64_t>(t.size());
  auto at = [&](int64_t i) -> char {
    return (i >= 1 && i <= n) ? t[static_cast<size_t>(i - 1)] : ' ';
  };
  auto is_terminator = [&](int64_t i) { return at(i) != '\0' && std::strchr(":.!?", at(i)); };
  auto is_opener = [&](int64_t i) { return at(i) != '\0' && std::strchr(" ([{", at(i)); };
  auto next_terminator = [&](int64_t from) -> int64_t {
    for (int64_t i = from < 1 ? 1 : from; i <= n; ++i) {
      if (is_terminator(i)) return i;
    }
    return 0;
  };

  int64_t p = position;
  int restarts = 0;
step1:
  p = next_terminator(p + 1);
  if (p == 0) goto step5;
  // step 2
  for (;;) {
    if (at(p + 1) == ' ' || at(p + 1) == '\r') break;
    if (p == 0 && ++restarts == 2) return 0;
    p = next_terminator(p + 1);
  }
  {  // step 3
    int64_t q = 0;
    for (int64_t i = 1; i <= p; ++i) {
      if (is_opener(i)) q = i;
    }
    if (q == 0) goto step5;
    // step 4
    if (q == p - 2) goto step1;
    std::string word = t.substr(static_cast<size_t>(q - 1), static_cast<size_t>(p - q));
    upper_case(&word);
    if (word.find_first_of("AEIOUY") == std::string::npos) goto step1;
  }
step5:
  if (p > 0 && t.substr(0, static_cast<size_t>(p)).find("\r\n\r\n") != std::string::npos) {
    p = static_cast<int64_t>(t.find("\r\n\r\n")) + 1 + 3;
  }
  return static_cast<int32_t>(p);
}

// The reading loop over the bytes of a whole file: the chunks handed to the
// speech routine in order, and then what was left, when it holds more than
// spaces, tabs, CRs and LFs.
inline std::vector<std::string> ReadAloud(const std::string& file,
                                          UpperCasing upper_case = UpperCaseAscii) {
  size_t at = 0;
  auto at_end = [&] { return at >= file.size() || file[at] == '\x1a'; };
  auto read_line = [&] {
    std::string line;
    while (at < file.size()) {
      const char c = file[at];
      if (c == '\r') {
        ++at;
        if (at < file.size() && file[at] == '\n') ++at;
        break;
      }
      if (c == '\x1a') break;
      line += c;
      ++at;
    }
    return line;
  };

  std::vector<std::string> spoken;
  std::string pending;
  while (!at_end()) {
    std::string line = read_line();
    std::string replaced;
    for (char c : line) {
      if (c == '\n')
        replaced += "\r\n";
      else
        replaced += c;
    }
    pending = pending + "\r\n" + replaced;
    int32_t p = FindSentenceEnd(pending, 0, upper_case);
    while (p > 0) {
      const std::string chunk = pending.substr(0, p);
      pending.erase(0, p);
      const int32_t next = FindSentenceEnd(pending, p, upper_case);
      spoken.push_back(chunk);
      p = next;
    }
  }
  if (!IsBlank(pending)) spoken.push_back(pending);
  return spoken;
}

}  // namespace oracle
}  // namespace voxira

#endif  // VOXIRA_TESTS_ORACLE_LITERAL_READER_H_
