// Contract tests of the POSIX file system: the real FileSystem::Create() in a
// temporary folder, held to the table every file system answers alike, and
// to what only POSIX has: links, pipes, sockets, devices, names that hold a
// wildcard, and letter case.

#include "reader/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "front/run_command.h"
#include "kit/fake_platform.h"
#include "kit/file_system_contract.h"
#include "kit/temp_folder.h"
#include "reader/existing_file.h"
#include "speech/speak_text.h"

namespace voxira {
namespace {

// A name that begins with '.' is what hides an entry here.
class PosixPlace : public kit::DiskPlace {
 public:
  PosixPlace() : DiskPlace('/') {}

 protected:
  void Hide(const std::string& path) override { EXPECT_EQ(path[path.rfind('/') + 1], '.') << path; }
};

}  // namespace

namespace kit {
INSTANTIATE_TYPED_TEST_SUITE_P(Posix, FileSystemContractTest, PosixPlace);
}  // namespace kit

namespace {

// Every case runs in a fresh folder, made the current directory so that
// relative names are resolved against it:
//   plain.txt    "Hello. World"       folder/inside.txt
//   link.txt  -> plain.txt            a*b.txt (a name with a '*' in it)
//   dangling  -> missing              fifo (no writer), socket
//   loop      -> loop
class FileSystemPosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.made());
    ASSERT_TRUE(inside_.entered());
    ASSERT_TRUE(folder_.Write("plain.txt", "Hello. World"));
    ASSERT_TRUE(folder_.Write("a*b.txt", "A star."));
    ASSERT_TRUE(folder_.MakeFolder("folder"));
    ASSERT_TRUE(folder_.Write("folder/inside.txt", "Inside."));
    ASSERT_EQ(symlink("plain.txt", "link.txt"), 0);
    ASSERT_EQ(symlink("missing", "dangling"), 0);
    ASSERT_EQ(symlink("loop", "loop"), 0);
    ASSERT_EQ(mkfifo("fifo", 0644), 0);

    socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket_, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "socket");
    ASSERT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  }

  void TearDown() override {
    if (socket_ >= 0) close(socket_);
  }

  // Reads all of |file| a few bytes at a time.
  static std::string ReadAll(OpenFile& file) {
    std::string all;
    char buffer[5];
    int64_t got;
    while ((got = file.Read(buffer, sizeof(buffer))) > 0) all.append(buffer, got);
    EXPECT_EQ(got, 0);
    return all;
  }

  kit::TempFolder folder_;
  kit::CurrentFolder inside_{folder_.path()};
  std::unique_ptr<FileSystem> files_ = FileSystem::Create();
  int socket_ = -1;
};

TEST_F(FileSystemPosixTest, FileTestFollowsLinksAndTakesPipesOnlyByName) {
  struct Case {
    std::string name;
    bool matches;
  } cases[] = {
      {"link.txt", true},    // links are followed
      {"PLAIN.TXT", false},  // names are compared exactly
      {"fifo", true},        // read as it is written
      {"socket", false},    {"dangling", false},   {"loop", false},
      {"/dev/null", false}, {"plain.tx??", false},  // each '?' is one byte
      {"f*", false},      // only the FIFO and the folder: a FIFO only by its name
      {"a*b.txt", true},  // the wildcard matches the star too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    EXPECT_EQ(MatchesExistingFile(c.name, *files_), c.matches);
  }
  EXPECT_TRUE(MatchesExistingFile(folder_.path() + "plain.txt", *files_));
  // A pipe the program holds open is named through its descriptor.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_TRUE(MatchesExistingFile("/dev/fd/" + std::to_string(ends[0]), *files_));
  EXPECT_TRUE(MatchesExistingFile("/proc/self/fd/" + std::to_string(ends[1]), *files_));
  EXPECT_FALSE(MatchesExistingFile("/proc/self/fd/" + std::to_string(socket_), *files_));
  close(ends[0]);
  close(ends[1]);
}

TEST_F(FileSystemPosixTest, OpenGivesOnlyRegularFilesAndPipesAndNeverBlocks) {
  struct Case {
    std::string name;
    const char* contents;  // null: the open fails
  } cases[] = {
      {"link.txt", "Hello. World"},
      {"a*b.txt", "A star."},  // the open itself takes names as they stand
      {"fifo", ""},            // no writer: a blocking open would hang here
      {"socket", nullptr},
      {"dangling", nullptr},
      {"loop", nullptr},
      {"PLAIN.TXT", nullptr},
      {"/dev/null", nullptr},
      {"/dev/zero", nullptr},
  };
  // A hang ends the test process rather than the whole run.
  alarm(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    std::unique_ptr<OpenFile> file = files_->OpenForReading(c.name);
    ASSERT_EQ(file != nullptr, c.contents != nullptr);
    if (file) {
      EXPECT_EQ(ReadAll(*file), c.contents);
    }
  }
  alarm(0);
}

// A FIFO is read as its writer writes, until the writer closes it; one that
// has no writer half a second after the open is read as empty.
TEST_F(FileSystemPosixTest, AFifoIsReadUntilItsWriterClosesIt) {
  struct Case {
    const char* what;
    int open_after_ms;                                // -1: no writer ever comes
    std::vector<std::pair<int, std::string>> writes;  // a pause in ms, then bytes
    std::string want;
  } cases[] = {
      {"no writer", -1, {}, ""},
      {"a writer already there", 0, {{0, "Hello. World"}}, "Hello. World"},
      {"a writer a little later", 200, {{0, "Late."}}, "Late."},
      {"a writer that writes after the wait", 0, {{900, "Slow."}}, "Slow."},
      {"a writer that writes in parts", 0, {{0, "One. "}, {300, "Two."}}, "One. Two."},
      {"a writer that writes nothing", 0, {}, ""},
  };
  alarm(30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::thread writer;
    if (c.open_after_ms >= 0) {
      writer = std::thread([&c] {
        std::this_thread::sleep_for(std::chrono::milliseconds(c.open_after_ms));
        // Blocks until the reader is there, as a shell's redirection does.
        const int fd = open("fifo", O_WRONLY);
        ASSERT_GE(fd, 0);
        for (const auto& [pause_ms, bytes] : c.writes) {
          std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
          ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        }
        close(fd);
      });
    }
    std::unique_ptr<OpenFile> file = files_->OpenForReading("fifo");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(*file), c.want);
    if (writer.joinable()) writer.join();
  }
  alarm(0);
}

TEST_F(FileSystemPosixTest, OpenIsReadOnlyAndNotInherited) {
  std::unique_ptr<OpenFile> file = files_->OpenForReading("plain.txt");
  ASSERT_NE(file, nullptr);
  const std::string path = folder_.path() + "plain.txt";
  int found = 0;
  for (int fd = 0; fd < 1024; ++fd) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), target, sizeof(target));
    if (length < 0 || std::string(target, length) != path) continue;
    ++found;
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_ACCMODE, O_RDONLY);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  }
  EXPECT_EQ(found, 1);
}

TEST_F(FileSystemPosixTest, ReadsAloudOnlyFilesItCanOpen) {
  struct Case {
    std::string name;
    std::vector<std::string> spoken;
  } cases[] = {
      {"plain.txt", {"\r\nHello.", " World"}},
      {"pl*n.txt", {}},  // a name with a wildcard is never opened
      {"a*b.txt", {}},   // not even when a file has that very name
      {"folder/", {}},   // a folder is no file to read
      // The test looks at 256 bytes, the open at 255: this name of 300 bytes
      // passes the test as ".////...plain.txt" and is opened as "...plain.tx".
      {"." + std::string(246, '/') + "plain.txt" + std::string(44, 'x'), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    fakes::FakePlatform fake;
    Platform platform{fake.services, *files_, fake.voices};
    ASSERT_TRUE(MatchesExistingFile(c.name, *files_));
    SpeakFile(c.name, platform, fake.speech);
    EXPECT_EQ(fake.voices.spoken, c.spoken);
  }
}

// A pipe the program was given, named by its descriptor, is read with the
// same line and sentence rules as a file.
TEST_F(FileSystemPosixTest, ReadsAPipeAloudLikeAFile) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string text = "One. Two\rThree.\nFour";
  ASSERT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(ends[1]);
  const std::string name = "/dev/fd/" + std::to_string(ends[0]);
  fakes::FakePlatform fake;
  Platform platform{fake.services, *files_, fake.voices};
  ASSERT_TRUE(MatchesExistingFile(name, *files_));
  SpeakFile(name, platform, fake.speech);
  EXPECT_EQ(fake.voices.spoken,
            (std::vector<std::string>{"\r\nOne.", " Two\r\nThree.", "\r\nFour"}));
  close(ends[0]);
}

}  // namespace
}  // namespace voxira
