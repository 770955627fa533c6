#ifndef VOXIRA_FUZZ_ORACLE_H_
#define VOXIRA_FUZZ_ORACLE_H_

// The tests' literal oracles and the fuzz targets' own plain transcriptions,
// compiled apart without coverage feedback: the fuzzer should look for new
// paths through VOXIRA's code, not through the oracles', and their
// instrumented comparisons would take most of its time.

#include <cstdint>
#include <string>
#include <vector>

#include "common/text.h"
#include "oracle/upper_casings.h"

namespace voxira {
namespace fuzz {

// oracle::FindSentenceEnd, with |upper_case| for the vowel test.
int32_t LiteralFindSentenceEnd(const std::string& text, int32_t position,
                               oracle::UpperCasing upper_case = UpperCaseAscii);

// oracle::ReadAloud, with |upper_case| for the vowel test.
std::vector<std::string> LiteralReadAloud(const std::string& file,
                                          oracle::UpperCasing upper_case = UpperCaseAscii);

// The upper-casing of oracle::kUpperCasings that the fuzzer's |choice| picks.
inline const oracle::NamedUpperCasing& UpperCasingFor(unsigned choice) {
  constexpr unsigned kCount = sizeof(oracle::kUpperCasings) / sizeof(oracle::kUpperCasings[0]);
  return oracle::kUpperCasings[choice % kCount];
}

// oracle::DecodeFile: the text the reader makes of a file's bytes, as its
// mark or its first 64 KiB decide, with code page 1252 as the ANSI one.
std::string LiteralDecodeFile(const std::string& file);

// oracle::EncodingOfFile: kAnsi when that text is the file's bytes in the
// ANSI code page, kUtf8 when it is UTF-8.
TextEncoding LiteralEncodingOfFile(const std::string& file);

// The text the reading loop builds from |file|, written out plainly: every
// line (up to the first 0x1A; CR and CR LF end a line, LF does not) behind a
// CR LF, its LFs turned into CR LF.
std::string LiteralTextRead(const std::string& file);

}  // namespace fuzz
}  // namespace voxira

#endif  // VOXIRA_FUZZ_ORACLE_H_
