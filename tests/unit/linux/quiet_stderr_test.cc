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
  struct Case {
    const char* what;
    std::function<void()> script;
    std::string want;
  } cases[] = {
      {"one scope",
       [] {
         Say("a1");
         {
           QuietStderr quiet;
           Say("b2");
         }
         Say("c3");
       },
       "a1c3"},
      {"a nested scope leaves it to the outer one",
       [] {
         Say("a1");
         {
           QuietStderr outer;
           Say("b2");
           {
             QuietStderr inner;
             Say("c3");
           }
           Say("d4");
         }
         Say("e5");
       },
       "a1e5"},
      {"two scopes one after the other",
       [] {
         {
           QuietStderr first;
           Say("a1");
         }
         Say("b2");
         {
           QuietStderr second;
           Say("c3");
         }
         Say("d4");
       },
       "b2d4"},
      {"given back early while a scope lives",
       [] {
         QuietStderr quiet;
         Say("a1");
         RestoreStderr();
         Say("b2");
       },
       "b2"},
      {"a new scope after an early give-back silences again",
       [] {
         QuietStderr stuck;
         RestoreStderr();
         {
           QuietStderr fresh;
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
      QuietStderr quiet;
      starved = quiet.out_of_descriptors();
      Say("a1");
    }
    setrlimit(RLIMIT_NOFILE, &saved);
    QuietStderr quiet;
    roomy = quiet.out_of_descriptors();
  });
  EXPECT_TRUE(starved);
  EXPECT_FALSE(roomy);
  EXPECT_EQ(written, "a1");
}

}  // namespace
}  // namespace voxira
