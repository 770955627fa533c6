// The queue of turns in a temporary runtime folder, with several queues of
// one process standing for several runs (each has locks of its own) and a
// fake clock for the silence rule: the order of asking is the order of
// speaking, a dead or killed run counts for nothing, a run that plays
// nothing for 3 s of running time loses its turn, and only a private folder
// of the user's is used.

#include "speech/linux/turn_queue.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "kit/temp_folder.h"

namespace voxira {
namespace {

using std::chrono::milliseconds;
using Standing = TurnQueue::Standing;

uid_t OtherUser() { return getuid() == 65534 ? 65533 : 65534; }

class TurnQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.made()); }

  // A run of the user's, with the folder as its runtime folder.
  std::unique_ptr<TurnQueue> Run() {
    std::unique_ptr<TurnQueue> queue =
        TurnQueue::InRuntimeFolder(folder_.path().c_str(), "/nonexistent", getuid(), bounds_);
    EXPECT_TRUE(queue);
    return queue;
  }

  SteadyClock::time_point At(int ms) { return start_ + milliseconds(ms); }

  kit::TempFolder folder_;
  TimeBounds bounds_;
  const SteadyClock::time_point start_ = SteadyClock::time_point() + std::chrono::hours(1);
};

TEST_F(TurnQueueTest, RunsSpeakInTheOrderTheyAsked) {
  std::unique_ptr<TurnQueue> a = Run(), b = Run(), c = Run();
  EXPECT_EQ(a->Ask(At(0)), Standing::kMine);
  EXPECT_EQ(b->Ask(At(0)), Standing::kWaiting);
  EXPECT_EQ(c->Ask(At(0)), Standing::kWaiting);
  EXPECT_EQ(b->Look(At(100)), Standing::kWaiting);
  a->GiveBack();
  // The next one goes on; the one after it still waits, and so does one
  // that asks again at the back.
  EXPECT_EQ(c->Look(At(200)), Standing::kWaiting);
  EXPECT_EQ(b->Look(At(200)), Standing::kMine);
  EXPECT_EQ(a->Ask(At(200)), Standing::kWaiting);
  b->GiveBack();
  EXPECT_EQ(a->Look(At(300)), Standing::kWaiting);
  EXPECT_EQ(c->Look(At(300)), Standing::kMine);
  c.reset();  // a run that ends leaves the queue
  EXPECT_EQ(a->Look(At(400)), Standing::kMine);
}

TEST_F(TurnQueueTest, AnotherRunWaitingIsSeenBySpeaker) {
  std::unique_ptr<TurnQueue> a = Run(), b = Run();
  EXPECT_FALSE(a->Wanted());
  EXPECT_EQ(a->Ask(At(0)), Standing::kMine);
  EXPECT_FALSE(a->Wanted());
  EXPECT_EQ(b->Ask(At(0)), Standing::kWaiting);
  EXPECT_TRUE(a->Wanted());
  b->GiveBack();
  EXPECT_FALSE(a->Wanted());
}

// The file of a run that died (its lock went with it) is passed over and
// removed, whether it was left behind or its run was killed while it held
// the turn.
TEST_F(TurnQueueTest, ADeadRunCountsForNothing) {
  ASSERT_TRUE(folder_.MakeFolder("voxira-turns"));
  ASSERT_TRUE(folder_.Write("voxira-turns/0000000000000001-0123456789abcdef", ""));
  std::unique_ptr<TurnQueue> a = Run();
  EXPECT_EQ(a->Ask(At(0)), Standing::kMine);
  struct stat info;
  EXPECT_NE(
      stat((folder_.path() + "voxira-turns/0000000000000001-0123456789abcdef").c_str(), &info), 0);
  a->GiveBack();

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::unique_ptr<TurnQueue> holder = Run();
    const char answer = holder && holder->Ask(At(0)) == Standing::kMine ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    for (;;) pause();
  }
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');
  EXPECT_EQ(a->Ask(At(0)), Standing::kWaiting);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(a->Look(At(100)), Standing::kMine);
  close(ready[0]);
  close(ready[1]);
}

// The run ahead loses its turn once its count has stood still for 3 s of
// the waiter's running time: a look that comes more than a second after
// the one before counts a second, for the waiter may have been stopped
// itself.
TEST_F(TurnQueueTest, ARunThatPlaysNothingFor3sLosesItsTurn) {
  struct Look {
    int at_ms;
    bool played_before;  // the holder plays something just before the look
    Standing want;
  };
  struct Case {
    const char* what;
    std::vector<Look> looks;
  } cases[] = {
      {"silent",
       {{0, false, Standing::kWaiting},
        {1000, false, Standing::kWaiting},
        {2000, false, Standing::kWaiting},
        {2900, false, Standing::kWaiting},
        {3000, false, Standing::kMine}}},
      {"playing every 2 s",
       {{0, false, Standing::kWaiting},
        {2000, true, Standing::kWaiting},
        {4000, true, Standing::kWaiting},
        {6000, true, Standing::kWaiting},
        {7000, false, Standing::kWaiting},
        {8000, false, Standing::kWaiting},
        {8900, false, Standing::kWaiting},
        {9000, false, Standing::kMine}}},
      {"the waiter stopped between its looks",
       {{0, false, Standing::kWaiting},
        {10000, false, Standing::kWaiting},
        {20000, false, Standing::kWaiting},
        {21000, false, Standing::kMine}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TurnQueue> holder = Run(), waiter = Run();
    ASSERT_EQ(holder->Ask(At(0)), Standing::kMine);
    ASSERT_EQ(waiter->Ask(At(0)), Standing::kWaiting);
    for (const Look& look : c.looks) {
      SCOPED_TRACE(look.at_ms);
      if (look.played_before) holder->Played();
      EXPECT_EQ(waiter->Look(At(look.at_ms)), look.want);
    }
    // The holder notices when it goes on, and asks again at the back.
    EXPECT_TRUE(holder->Lost());
    holder->GiveBack();
    EXPECT_EQ(holder->Ask(At(30000)), Standing::kWaiting);
  }
}

// A run stopped while it waits loses its place once it is the first in
// line and silent for the limit; when it goes on it asks again at the back.
TEST_F(TurnQueueTest, ARunStoppedWhileWaitingAsksAgainAtTheBack) {
  std::unique_ptr<TurnQueue> a = Run(), b = Run(), c = Run();
  ASSERT_EQ(a->Ask(At(0)), Standing::kMine);
  ASSERT_EQ(b->Ask(At(0)), Standing::kWaiting);
  ASSERT_EQ(c->Ask(At(0)), Standing::kWaiting);
  a->GiveBack();
  EXPECT_EQ(c->Look(At(100)), Standing::kWaiting);
  EXPECT_EQ(c->Look(At(1100)), Standing::kWaiting);
  EXPECT_EQ(c->Look(At(2100)), Standing::kWaiting);
  EXPECT_EQ(c->Look(At(3100)), Standing::kMine);
  EXPECT_EQ(b->Look(At(3200)), Standing::kWaiting);
  c->GiveBack();
  EXPECT_EQ(b->Look(At(3300)), Standing::kMine);
}

// Only a real folder of the user's that nobody else may write to holds the
// queue; XDG_RUNTIME_DIR first, else <root>/<uid>.
TEST_F(TurnQueueTest, OnlyTheUsersPrivateRuntimeFolderIsUsed) {
  const std::string base = folder_.path();
  ASSERT_EQ(mkdir((base + "private").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((base + "open").c_str(), 0777), 0);
  ASSERT_EQ(chmod((base + "open").c_str(), 0777), 0);
  ASSERT_EQ(symlink((base + "private").c_str(), (base + "link").c_str()), 0);
  const std::string own = std::to_string(getuid());
  ASSERT_EQ(mkdir((base + "root").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((base + "root/" + own).c_str(), 0700), 0);
  struct Case {
    const char* what;
    std::string runtime_dir;  // empty: unset
    uid_t uid;
    bool usable;
  } cases[] = {
      {"the runtime folder", base + "private", getuid(), true},
      {"unset: the folder under the root", "", getuid(), true},
      {"missing", base + "missing", getuid(), false},
      {"writable by others", base + "open", getuid(), false},
      {"a symlink", base + "link", getuid(), false},
      {"another user's", base + "private", OtherUser(), false},
      {"unset, another user's folder under the root missing", "", OtherUser(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TurnQueue> queue = TurnQueue::InRuntimeFolder(
        c.runtime_dir.empty() ? nullptr : c.runtime_dir.c_str(), base + "root", c.uid, bounds_);
    EXPECT_EQ(queue != nullptr, c.usable);
    if (queue) {
      EXPECT_EQ(queue->Ask(At(0)), Standing::kMine);
    }
  }
}

}  // namespace
}  // namespace voxira
