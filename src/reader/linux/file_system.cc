// The file system on POSIX systems. A name is looked up against the current
// directory; '*' and '?' in its last component are wildcards matched against
// the entries of that one directory (case-sensitive, no other pattern
// characters); a name ending in '/' asks for any entry inside the folder.
// Entries whose names begin with '.' stand for hidden ones, and anything that
// is neither a folder nor a regular file (after following symlinks) for
// system ones, except a pipe or FIFO that is named exactly: a pipe the user
// names (/dev/stdin, /dev/fd/N, a FIFO) is read like a file, as it comes.

#include "reader/linux/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <type_traits>

namespace voxira {

namespace {

// Matches |name| against |pattern|, where '*' stands for any run of bytes and
// '?' for any one byte.
bool WildcardMatch(const char* pattern, const char* name) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name != '\0') {
    if (*pattern == '?' || (*pattern != '*' && *pattern == *name)) {
      ++pattern;
      ++name;
    } else if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (star != nullptr) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

// How long a pipe with no writer is waited for: a writer started at the same
// time as the program gets there well within it, and a FIFO that nobody
// writes to still ends the run at once.
constexpr auto kWriterWait = std::chrono::milliseconds(500);

// Describes the entry at |path|. A pipe or FIFO counts as a plain file only
// when |pipes_are_files|: when the name was given exactly, not matched by a
// wildcard.
FoundEntry Describe(const std::string& path, const std::string& name, bool pipes_are_files) {
  FoundEntry entry;
  entry.hidden = !name.empty() && name[0] == '.';
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    entry.system = true;  // a dangling link or a loop: nothing to read
  } else if (S_ISDIR(st.st_mode)) {
    entry.directory = true;
  } else if (!S_ISREG(st.st_mode) && !(pipes_are_files && S_ISFIFO(st.st_mode))) {
    entry.system = true;
  }
  return entry;
}

// A search for one name without wildcards: at most one entry.
class PosixSingleEntrySearch : public DirectorySearch {
 public:
  bool Next(FoundEntry*) override { return false; }
};

// A search of one folder for the entries whose names match a pattern with
// '*' and '?' in its last part; it owns the open folder.
class PosixWildcardSearch : public DirectorySearch {
 public:
  PosixWildcardSearch(DIR* dir, std::string folder, std::string pattern)
      : dir_(dir), folder_(std::move(folder)), pattern_(std::move(pattern)) {}
  ~PosixWildcardSearch() override { closedir(dir_); }
  // It owns its directory stream: a copy would close it a second time.
  PosixWildcardSearch(const PosixWildcardSearch&) = delete;
  PosixWildcardSearch& operator=(const PosixWildcardSearch&) = delete;

  bool Next(FoundEntry* entry) override {
    while (struct dirent* d = readdir(dir_)) {
      if (!WildcardMatch(pattern_.c_str(), d->d_name)) continue;
      *entry = Describe(folder_ + d->d_name, d->d_name, false);
      return true;
    }
    return false;
  }

 private:
  DIR* const dir_;
  const std::string folder_;
  const std::string pattern_;
};

// The class is known only to this file, so the check that it cannot be
// copied (nor, with that, moved) stands here rather than in a test.
static_assert(!std::is_copy_constructible_v<PosixWildcardSearch> &&
                  !std::is_copy_assignable_v<PosixWildcardSearch> &&
                  !std::is_move_constructible_v<PosixWildcardSearch>,
              "a search owns its directory stream");

class PosixFile : public OpenFile {
 public:
  PosixFile(int fd, int64_t size) : fd_(fd), size_(size) {}
  ~PosixFile() override { close(fd_); }

  int64_t Read(char* buffer, size_t size) override {
    for (;;) {
      const ssize_t got = read(fd_, buffer, size);
      if (got >= 0) return got;
      if (errno != EINTR) return -1;
    }
  }

  int64_t SizeHint() const override { return size_; }

 private:
  const int fd_;
  const int64_t size_;
};

// A pipe or FIFO, read as its writer writes, until the writer closes it. A
// FIFO that has no writer yet gets kWriterWait from the open for one to come;
// once a writer has been seen, no writer means the end of the text.
class PosixPipe : public OpenFile {
 public:
  explicit PosixPipe(int fd)
      : fd_(fd), give_up_at_(std::chrono::steady_clock::now() + kWriterWait) {}
  ~PosixPipe() override { close(fd_); }

  bool ArrivesOverTime() const override { return true; }

  int64_t Read(char* buffer, size_t size) override {
    for (;;) {
      // A blocking read waits while a writer holds the pipe open, and
      // answers 0 at once while none does.
      const ssize_t got = read(fd_, buffer, size);
      if (got > 0) {
        writer_seen_ = true;
        return got;
      }
      if (got < 0 && errno != EINTR) return -1;
      if (got == 0 && !AwaitWriter()) return 0;
    }
  }

  int64_t ReadWithin(char* buffer, size_t size, std::chrono::milliseconds wait) override {
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      pollfd watch{fd_, POLLIN, 0};
      // Rounded up, so that the wait is never cut short.
      const int ready = poll(&watch, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)) + 1);
      if (ready > 0) return Read(buffer, size);
      if (ready == 0) return kNothingYet;
      if (errno != EINTR) return -1;
    }
  }

 private:
  // With no writer at the moment: false when there will be nothing more to
  // read, true when a writer may have come and the read should be tried
  // again.
  bool AwaitWriter() {
    if (writer_seen_) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        give_up_at_ - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // Wakes when a writer writes or hangs up, not when it merely opens; one
    // that opens and writes later is found by the read after the wait.
    pollfd watch{fd_, POLLIN, 0};
    if (poll(&watch, 1, static_cast<int>(left.count()) + 1) > 0 && (watch.revents & POLLHUP)) {
      writer_seen_ = true;
    }
    return true;
  }

  const int fd_;
  const std::chrono::steady_clock::time_point give_up_at_;
  bool writer_seen_ = false;
};

class PosixFileSystem : public FileSystem {
 public:
  std::string SearchPatternFor(const std::string& name) const override {
    if (!name.empty() && name.back() == '/') return name + "*";
    return name;
  }

  std::unique_ptr<DirectorySearch> FindFirst(const std::string& pattern,
                                             FoundEntry* first) override {
    // A NUL byte would silently cut the name short.
    if (pattern.empty() || pattern.find('\0') != std::string::npos) return nullptr;
    const size_t slash = pattern.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
    const std::string last = pattern.substr(folder.size());
    if (last.empty()) return nullptr;

    if (!HasWildcard(last)) {
      struct stat st;
      if (stat(pattern.c_str(), &st) != 0) return nullptr;
      *first = Describe(pattern, last, true);
      return std::unique_ptr<DirectorySearch>(new PosixSingleEntrySearch());
    }
    if (HasWildcard(folder)) return nullptr;  // wildcards match within one folder
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return nullptr;
    std::unique_ptr<DirectorySearch> search(new PosixWildcardSearch(dir, folder, last));
    if (!search->Next(first)) return nullptr;
    return search;
  }

  void KeepUntilShutdown(std::unique_ptr<DirectorySearch> search) override {
    kept_ = std::move(search);
  }

  std::unique_ptr<OpenFile> OpenForReading(const std::string& name) override {
    if (name.empty() || name.find('\0') != std::string::npos) return nullptr;
    // Non-blocking, so that a FIFO with no writer cannot hang the open;
    // anything but a regular file or a pipe is refused right after it.
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) == 0) {
      if (S_ISREG(st.st_mode)) {
        return std::unique_ptr<OpenFile>(new PosixFile(fd, static_cast<int64_t>(st.st_size)));
      }
      // A pipe's reads block, so that the text is read as it comes. The
      // flag belongs to this open only, not to the writer's end or to a
      // descriptor the program was given.
      const int flags = fcntl(fd, F_GETFL);
      if (S_ISFIFO(st.st_mode) && flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) {
        return std::unique_ptr<OpenFile>(new PosixPipe(fd));
      }
    }
    close(fd);
    return nullptr;
  }

 private:
  std::unique_ptr<DirectorySearch> kept_;
};

}  // namespace

std::unique_ptr<FileSystem> MakeLinuxFileSystem() {
  return std::unique_ptr<FileSystem>(new PosixFileSystem());
}

std::unique_ptr<FileSystem> FileSystem::Create() { return MakeLinuxFileSystem(); }

}  // namespace voxira
