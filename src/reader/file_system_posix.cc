// The file system on POSIX systems. A name is looked up against the current
// directory; '*' and '?' in its last component are wildcards matched against
// the entries of that one directory (case-sensitive, no other pattern
// characters); a name ending in '/' asks for any entry inside the folder.
// Entries whose names begin with '.' stand for hidden ones, and anything that
// is neither a folder nor a regular file (after following symlinks) for
// system ones.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "reader/file_system.h"

namespace voxira {

namespace {

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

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

FoundEntry Describe(const std::string& path, const std::string& name) {
  FoundEntry entry;
  entry.hidden = !name.empty() && name[0] == '.';
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    entry.system = true;  // a dangling link or a loop: nothing to read
  } else if (S_ISDIR(st.st_mode)) {
    entry.directory = true;
  } else if (!S_ISREG(st.st_mode)) {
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

  bool Next(FoundEntry* entry) override {
    while (struct dirent* d = readdir(dir_)) {
      if (!WildcardMatch(pattern_.c_str(), d->d_name)) continue;
      *entry = Describe(folder_ + d->d_name, d->d_name);
      return true;
    }
    return false;
  }

 private:
  DIR* const dir_;
  const std::string folder_;
  const std::string pattern_;
};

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
      *first = Describe(pattern, last);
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
    // Non-blocking, so that a FIFO put in the file's place cannot hang the
    // open; anything but a regular file is refused right after it.
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return nullptr;
    }
    return std::unique_ptr<OpenFile>(new PosixFile(fd, static_cast<int64_t>(st.st_size)));
  }

 private:
  std::unique_ptr<DirectorySearch> kept_;
};

}  // namespace

std::unique_ptr<FileSystem> FileSystem::Create() {
  return std::unique_ptr<FileSystem>(new PosixFileSystem());
}

}  // namespace voxira
