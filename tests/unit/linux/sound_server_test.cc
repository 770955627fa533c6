// The search for the user's sound server, against runtime folders laid out in
// a temporary root: only the user's own private folder with the user's own
// socket in it is used, and an environment that names a server or a runtime
// folder already is left alone.

#include "speech/linux/sound_server.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "kit/temp_folder.h"

namespace voxira {
namespace {

// An account that owns nothing here, standing for another user: nobody,
// unless the tests run as nobody (as a package build may), then the one
// below it.
uid_t OtherUser() { return getuid() == 65534 ? 65533 : 65534; }

class SoundServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.made()); }

  // Makes |dir|/pulse/native, a listening socket, with the folder's mode set
  // to |mode|.
  void MakeServerFolder(const std::string& dir, mode_t mode) {
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir + "/pulse").c_str(), 0700), 0);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = dir + "/pulse/native";
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    close(fd);
    ASSERT_EQ(chmod(dir.c_str(), mode), 0);
  }

  // Gives |path| (not following a symlink) to another user; false when this
  // process may not, as an unprivileged user may not.
  bool GiveAway(const std::string& path) { return lchown(path.c_str(), OtherUser(), -1) == 0; }

  kit::TempFolder folder_;
  // The folder without its '/' at the end, as /run/user is named.
  const std::string root_ = folder_.path().substr(0, folder_.path().size() - 1);
};

TEST_F(SoundServerTest, UsesOnlyTheUsersOwnPrivateServer) {
  const uid_t me = getuid();
  const std::string mine = std::to_string(me);
  enum Layout {
    kPrivate,          // <uid> 0700 with its socket: the one good layout
    kMissing,          // no <uid> folder at all
    kNoSocket,         // <uid> 0700 without pulse/native
    kWorldWritable,    // <uid> 0777
    kGroupWritable,    // <uid> 0770
    kSymlink,          // <uid> -> a private folder elsewhere
    kNotAFolder,       // <uid> is a plain file
    kSocketIsAFile,    // pulse/native is a plain file
    kFolderOfAnother,  // <uid> belongs to another user
    kSocketOfAnother,  // pulse/native belongs to another user
  };
  struct Case {
    const char* what;
    Layout layout;
    bool used;
  };
  const Case cases[] = {
      {"the user's private folder", kPrivate, true},
      {"no runtime folder", kMissing, false},
      {"a folder without a server", kNoSocket, false},
      {"a world-writable folder", kWorldWritable, false},
      {"a group-writable folder", kGroupWritable, false},
      {"a symlink to a folder", kSymlink, false},
      {"a plain file for the folder", kNotAFolder, false},
      {"a plain file for the socket", kSocketIsAFile, false},
      {"another user's folder", kFolderOfAnother, false},
      {"another user's socket", kSocketOfAnother, false},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a root of its own.
    const std::string root = root_ + "/" + std::to_string(++number);
    ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
    const std::string dir = root + "/" + mine;
    switch (c.layout) {
      case kPrivate:
      case kFolderOfAnother:
      case kSocketOfAnother:
        MakeServerFolder(dir, 0700);
        break;
      case kMissing:
        break;
      case kNoSocket:
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        break;
      case kWorldWritable:
        MakeServerFolder(dir, 0777);
        break;
      case kGroupWritable:
        MakeServerFolder(dir, 0770);
        break;
      case kSymlink:
        MakeServerFolder(root + "/elsewhere", 0700);
        ASSERT_EQ(symlink((root + "/elsewhere").c_str(), dir.c_str()), 0);
        break;
      case kNotAFolder:
        ASSERT_EQ(std::system(("touch '" + dir + "'").c_str()), 0);
        break;
      case kSocketIsAFile:
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((dir + "/pulse").c_str(), 0700), 0);
        ASSERT_EQ(std::system(("touch '" + dir + "/pulse/native'").c_str()), 0);
        break;
    }
    if (c.layout == kFolderOfAnother || c.layout == kSocketOfAnother) {
      const std::string target = c.layout == kFolderOfAnother ? dir : dir + "/pulse/native";
      if (!GiveAway(target)) {
        std::printf("skipped '%s': only root can give a file to another user\n", c.what);
        continue;
      }
    }
    const std::string want = c.used ? "unix:" + dir + "/pulse/native" : "";
    EXPECT_EQ(UserSoundServer(nullptr, nullptr, root, me), want);
  }
}

TEST_F(SoundServerTest, LeavesAnEnvironmentThatNamesAServerAlone) {
  const uid_t me = getuid();
  MakeServerFolder(root_ + "/" + std::to_string(me), 0700);
  const std::string found = "unix:" + root_ + "/" + std::to_string(me) + "/pulse/native";
  struct Case {
    const char* pulse_server;
    const char* runtime_dir;
    bool searched;
  };
  const Case cases[] = {
      {nullptr, nullptr, true},
      {"", "", true},  // set but empty counts as unset
      {"unix:/elsewhere/native", nullptr, false},
      {nullptr, "/elsewhere", false},
      {"tcp:localhost", "/elsewhere", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pulse_server ? c.pulse_server : "(unset)") + " / " +
                 (c.runtime_dir ? c.runtime_dir : "(unset)"));
    EXPECT_EQ(UserSoundServer(c.pulse_server, c.runtime_dir, root_, me), c.searched ? found : "");
  }
  // Another user's number finds nothing of this user's.
  EXPECT_EQ(UserSoundServer(nullptr, nullptr, root_, me + 1), "");
}

}  // namespace
}  // namespace voxira
