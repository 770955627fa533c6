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
    // The same rule on UTF-16 units: each byte as the unit of its value.
    std::u16string wide;
    for (const char b : c.line) wide += static_cast<char16_t>(static_cast<unsigned char>(b));
    EXPECT_EQ(CommandTailStart(std::u16string_view(wide)), c.line.size() - c.tail.size());
  }
}

TEST(ExtractCommandTailTest, UnitsBeyondAnsiBelongToTheNameOrTheTail) {
  struct Case {
    std::u16string line;
    std::u16string tail;
  } cases[] = {
      {u"\u0416.exe \u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440",
       u"\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440"},
      {u"\"C:\\\u4f60\\v.exe\"  \u0416", u"\u0416"},
      {u"v.exe\u3000\u0416", u""},  // an ideographic space is no space: all name
      {u"v.exe\U0001F600 x", u"x"},
  };
  for (const Case& c : cases) {
    const std::u16string_view line(c.line);
    EXPECT_EQ(line.substr(CommandTailStart(line)), c.tail);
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
