/*
 * Holds the about box's text and title to exact strings, and the usage check to a table of tails
 * it must accept or refuse.
 */
#include "front/about_box.h"

#include <gtest/gtest.h>

#include "oracle/about_text.h"

namespace voxira {
namespace {

TEST(AboutBoxTest, TextIsExactlyTheSeventeenLines) {
  EXPECT_EQ(AboutText(), oracle::kAboutText);
  EXPECT_EQ(AboutTitle(), "About VOXIRA");
}

TEST(AboutBoxTest, OnlyTheTwoExactTailsAreUsageRequests) {
  struct Case {
    const char* tail;
    bool usage;
  } cases[] = {
      {"?", true},   {"/?", true}, {"? ", false}, {"/ ?", false}, {"/?x", false},
      {"-?", false}, {"", false},  {"??", false}, {" /?", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    // The tail is matched whole and untrimmed: one space before or after, as in " /?" or "? ",
    // already makes it no request.
    EXPECT_EQ(IsUsageRequest(c.tail), c.usage);
  }
}

}  // namespace
}  // namespace voxira
