// The file test over the test kit's file system.
#include "reader/existing_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/fake_platform.h"

namespace voxira {
namespace {

using fakes::FakePlatform;

TEST(MatchesExistingFileTest, AnswersOnlyForPlainFiles) {
  const FoundEntry folder{true, false, false}, hidden{false, true, false},
      system{false, false, true}, plain{};
  struct Case {
    std::vector<FoundEntry> entries;
    bool matches;
  } cases[] = {
      {{plain}, true},
      {{folder}, false},
      {{hidden}, false},
      {{system}, false},
      {{folder, hidden, system}, false},
      {{folder, hidden, plain}, true},  // the first plain entry answers
      {{}, false},
  };
  for (const Case& c : cases) {
    FakePlatform f;
    for (size_t i = 0; i < c.entries.size(); ++i) {
      f.files.AddEntry("dir/" + std::to_string(i), c.entries[i]);
    }
    SCOPED_TRACE(c.entries.size());
    EXPECT_EQ(MatchesExistingFile("dir/", f.files), c.matches);
    EXPECT_EQ(f.files.searched, std::vector<std::string>{"dir/*"});
    // The search of a true answer stays open until shut-down.
    EXPECT_EQ(f.files.kept.size(), c.matches ? 1u : 0u);
  }
  FakePlatform fake;
  EXPECT_FALSE(MatchesExistingFile("", fake.files));
  EXPECT_TRUE(fake.files.searched.empty());
}

}  // namespace
}  // namespace voxira
