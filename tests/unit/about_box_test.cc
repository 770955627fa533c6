#include "front/about_box.h"

#include <gtest/gtest.h>

namespace voxira {
namespace {

TEST(AboutBoxTest, TextIsExactlyTheSeventeenLines) {
  const std::string want =
      "VOXIRA version 20070605\r\n"
      "\r\n"
      "This is a simple tool to access the Microsoft speech engine from a command\r\n"
      "line, batch file or from the scheduler. This program accepts three different\r\n"
      "types of input on the command line and performs different actions based on\r\n"
      "that input.\r\n"
      "\r\n"
      "Command line syntax.\r\n"
      "VOXIRA <command> | <filename> | <literal text>\r\n"
      "\r\n"
      " COMMAND = The word DATE or the word TIME alone or combined with a\r\n"
      "        space will speak the current date and time based on the system clock.\r\n"
      "\r\n"
      " FILENAME = If a fully qualified file name is passed and the file exists, this\r\n"
      "        program will try to read all of the text out of the file.\r\n"
      "\r\n"
      " Everything else will be spoken as normal text.";
  EXPECT_EQ(AboutText(), want);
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
    EXPECT_EQ(IsUsageRequest(c.tail), c.usage);
  }
}

}  // namespace
}  // namespace voxira
