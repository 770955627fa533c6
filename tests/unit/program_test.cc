#include "front/program.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace voxira {
namespace {

// A start-up that cannot get its memory ends the process with 255, before
// anything is spoken or shown.
TEST(ProgramTest, StartUpWithoutMemoryExitsWith255) {
  int tails = 0;
  const int32_t code = RunProgram([&tails]() -> std::string {
    ++tails;
    throw std::bad_alloc();
  });
  EXPECT_EQ(code, 255);
  EXPECT_EQ(tails, 1);
}

}  // namespace
}  // namespace voxira
