#include "front/about_box.h"

#include <gtest/gtest.h>

namespace voxira {
namespace {

TEST(AboutBoxTest, HasSeventeenLinesWithNoFinalLineEnd) {
  const std::string text = AboutText();
  size_t lines = 1;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 17u);
  EXPECT_EQ(text.substr(0, 25), "VOXIRA version 20070605\r\n");
  EXPECT_EQ(text.back(), '.');
}

}  // namespace
}  // namespace voxira
