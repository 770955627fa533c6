// Where a broken text goes on from, by table.

#include "speech/linux/resume_point.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace voxira {
namespace {

// Words of "One two, three four, five six." as the engine's sink sees them:
// the offset, whether it begins a clause, and the samples written once its
// buffer has been played (10 samples a byte).
TEST(ResumePointTest, GoesOnFromTheClauseHeardOrElseTheWord) {
  struct Word {
    size_t offset;
    bool begins_clause;
    int64_t written;
  };
  const std::vector<Word> words = {{0, true, 10},    {4, false, 50},  {9, true, 100},
                                   {15, false, 160}, {21, true, 220}, {26, false, 270}};
  struct Case {
    const char* what;
    size_t words_added;
    int64_t heard;
    int64_t longest_repeat;
    size_t want;
  } cases[] = {
      {"nothing heard yet", 6, 5, 3000, 7},
      {"in the first clause", 2, 60, 3000, 0},
      {"in the second word of a clause", 4, 170, 3000, 9},
      {"just at a clause's start", 3, 100, 3000, 9},
      {"a clause's start may still have been in the output", 3, 99, 3000, 0},
      {"words added but not all heard", 6, 230, 3000, 21},
      {"the clause began too long ago: the word", 4, 170, 60, 15},
      {"the clause began too long ago, no word after it", 3, 200, 60, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResumePoint resume(7, c.longest_repeat);
    for (size_t i = 0; i < c.words_added; ++i) {
      resume.AddWord(words[i].offset, words[i].begins_clause, words[i].written);
    }
    resume.Heard(c.heard);
    EXPECT_EQ(resume.Offset(), c.want);
  }
}

}  // namespace
}  // namespace voxira
