// stderr silenced in nested scopes, and given back after.

#include "speech/linux/quiet_stderr.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace voxira {
namespace {

// Reads what reached fd 2 while a test script ran. fd 2 is sent to a file
// for the script and given back afterwards.
std::string WrittenToStderr(const std::function<void()>& script) {
  std::fflush(stderr);
  char name[] = "/tmp/voxira-stderr-XXXXXX";
  const int file = mkstemp(name);
  if (file < 0) return "no temporary file";
  unlink(name);
  const int original = dup(STDERR_FILENO);
  dup2(file, STDERR_FILENO);
  script();
  std::fflush(stderr);
  dup2(original, STDERR_FILENO);
  close(original);
  std::string written;
  char buffer[256];
  lseek(file, 0, SEEK_SET);
  for (ssize_t got; (got = read(file, buffer, sizeof buffer)) > 0;) {
    written.append(buffer, static_cast<size_t>(got));
  }
  close(file);
  return written;
}

void Say(const char* text) {
  // Both the raw descriptor and the C library's stream.
  (void)!write(STDERR_FILENO, text, 1);
  std::fputs(text + 1, stderr);
}

TEST(QuietStderrTest, SilencesFdTwoWhileItLivesAndGivesItBackAfter) {
  StderrSwitch stderr_switch;
  struct Case {
    const char* what;
    std::function<void()> script;
    std::string want;
  } cases[] = {
      {"one scope",
       [&stderr_switch] {
         Say("a1");
         {
           QuietStderr quiet(stderr_switch);
           Say("b2");
         }
         Say("c3");
       },
       "a1c3"},
      {"a nested scope leaves it to the outer one",
       [&stderr_switch] {
         Say("a1");
         {
           QuietStderr outer(stderr_switch);
           Say("b2");
           {
             QuietStderr inner(stderr_switch);
             Say("c3");
           }
           Say("d4");
         }
         Say("e5");
       },
       "a1e5"},
      {"two scopes one after the other",
       [&stderr_switch] {
         {
           QuietStderr first(stderr_switch);
           Say("a1");
         }
         Say("b2");
         {
           QuietStderr second(stderr_switch);
           Say("c3");
         }
         Say("d4");
       },
       "b2d4"},
      {"given back early while a scope lives",
       [&stderr_switch] {
         QuietStderr quiet(stderr_switch);
         Say("a1");
         stderr_switch.Restore();
         Say("b2");
       },
       "b2"},
      {"a new scope after an early give-back silences again",
       [&stderr_switch] {
         QuietStderr stuck(stderr_switch);
         stderr_switch.Restore();
         {
           QuietStderr fresh(stderr_switch);
           Say("a1");
         }
         Say("b2");
       },
       "b2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WrittenToStderr(c.script), c.want);
  }
}

// With no descriptor left for it (ulimit -n, or many inherited ones) stderr
// stays where it is, and the scope says why, so that the libraries are not
// started to print their own lines.
TEST(QuietStderrTest, SaysWhenNoDescriptorIsLeftForIt) {
  StderrSwitch stderr_switch;
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // The lowest free descriptor: with the limit there, none is free.
  const int lowest = dup(STDIN_FILENO);
  ASSERT_GE(lowest, 0);
  close(lowest);
  bool starved = false;
  bool roomy = true;
  const std::string written = WrittenToStderr([&] {
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowest);
    setrlimit(RLIMIT_NOFILE, &tight);
    {
      QuietStderr quiet(stderr_switch);
      starved = quiet.out_of_descriptors();
      Say("a1");
    }
    setrlimit(RLIMIT_NOFILE, &saved);
    QuietStderr quiet(stderr_switch);
    roomy = quiet.out_of_descriptors();
  });
  EXPECT_TRUE(starved);
  EXPECT_FALSE(roomy);
  EXPECT_EQ(written, "a1");
}

}  // namespace
}  // namespace voxira
