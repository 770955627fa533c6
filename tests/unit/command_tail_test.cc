#include "front/command_tail.h"

#include <gtest/gtest.h>

namespace voxira {
namespace {

TEST(ExtractCommandTailTest, SkipsTheProgramNameAndTheSpacesAfterIt) {
  struct Case {
    std::string line;
    std::string tail;
  } cases[] = {
      {"voxira.exe Hello world", "Hello world"},
      {"voxira.exe    Hello  ", "Hello  "},  // trailing spaces stay
      {"voxira.exe", ""},
      {"voxira.exe   ", ""},  // spaces only: empty tail
      {"\"C:\\Program Files\\VOXIRA.EXE\" DATE", "DATE"},
      {"\"C:\\Program Files\\VOXIRA.EXE\"", ""},
      {"\"C:\\Program Files\\VOXIRA.EXE\"    \"a b.txt\"", "\"a b.txt\""},
      {"\"C:\\v.exe\"\tDATE", "\tDATE"},  // a tab is no space
      {"\"C:\\v.exe\"x y", "x y"},        // the tail starts right after the quote
      {"voxira.exe\tDATE", "\tDATE"},     // a control byte starts the tail
      {"voxira.exe\x01rest", "\x01rest"},
      {"   spaces first", "spaces first"},    // empty program name
      {"v\xe9x.exe \xe9t\xe9", "\xe9t\xe9"},  // bytes above 0x7F belong to the name
      {"\"never closed DATE", ""},
      {"", ""},
      {"\"\" tail", "tail"},
      {"voxira.exe \"", "\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ExtractCommandTail(c.line), c.tail);
  }
}

TEST(JoinArgumentsTest, JoinsWithSingleSpaces) {
  const char* none[] = {"voxira"};
  const char* some[] = {"voxira", "Hello", "", "big  world"};
  EXPECT_EQ(JoinArguments(1, none), "");
  EXPECT_EQ(JoinArguments(4, some), "Hello  big  world");
}

}  // namespace
}  // namespace voxira
