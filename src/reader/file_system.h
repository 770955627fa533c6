#ifndef VOXIRA_SRC_READER_FILE_SYSTEM_H_
#define VOXIRA_SRC_READER_FILE_SYSTEM_H_

// The file-system operations the reader needs, behind an interface that each
// platform implements and that tests fake.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace voxira {

// True when |name| holds one of the wildcards of a directory search, '*' and
// '?'. The open refuses such a name.
inline bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// What the file test needs to know of a directory entry.
struct FoundEntry {
  bool directory = false;
  bool hidden = false;
  // On POSIX: anything that is neither a folder nor a regular file, except a
  // pipe or FIFO named exactly.
  bool system = false;
};

// A directory search in progress. Destroying it ends the search.
class DirectorySearch {
 public:
  virtual ~DirectorySearch() = default;

  // Moves to the next entry; false when the search is exhausted.
  virtual bool Next(FoundEntry* entry) = 0;
};

// A file opened for reading only, read from front to back. Destroying it
// closes it.
class OpenFile {
 public:
  virtual ~OpenFile() = default;

  // Reads up to |size| bytes. Returns the number read, 0 at the end of the
  // file, or -1 when the read failed.
  virtual int64_t Read(char* buffer, size_t size) = 0;

  // The file's size when it was opened, or -1 when unknown. Only a hint for
  // buffering: the reading goes on until Read reports the end.
  virtual int64_t SizeHint() const { return -1; }

  // True for a pipe, whose text arrives as its writer writes it, with pauses
  // as long as the writer likes.
  virtual bool ArrivesOverTime() const { return false; }

  // What ReadWithin answers when no byte came within its wait.
  static constexpr int64_t kNothingYet = -2;

  // Reads as Read does, but waits at most |wait| for the first byte; then
  // kNothingYet. A file whose text does not arrive over time never waits.
  virtual int64_t ReadWithin(char* buffer, size_t size, std::chrono::milliseconds wait) {
    static_cast<void>(wait);
    return Read(buffer, size);
  }
};

// The file-system operations of the file reader. Abstract so that tests can
// use files that live in memory and fail on demand.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Names from now on are UTF-8 rather than in the system's own encoding: on
  // Windows, where the ANSI code page is the system's own, for a command tail
  // that it cannot hold. Where names are plain bytes this changes nothing.
  virtual void UseUtf8Names() {}

  // The front of |name| that is at most |length| long, counted as the
  // system counts a name: in bytes, or for UTF-8 names on Windows in UTF-16
  // units, with no character cut in two.
  virtual std::string TruncateName(const std::string& name, size_t length) const {
    return name.substr(0, length);
  }

  // The search pattern for |name|: a name that ends in a folder separator
  // asks for any entry inside that folder.
  virtual std::string SearchPatternFor(const std::string& name) const = 0;

  // Starts a directory search for |pattern| and stores its first entry in
  // |*first|. Null when nothing matches or the pattern is refused.
  virtual std::unique_ptr<DirectorySearch> FindFirst(const std::string& pattern,
                                                     FoundEntry* first) = 0;

  // Keeps a search open until the file system is destroyed at shut-down.
  virtual void KeepUntilShutdown(std::unique_ptr<DirectorySearch> search) = 0;

  // Opens an existing ordinary file for reading, unshared where the platform
  // can do that; on POSIX also a pipe or FIFO, read as it is written. Null
  // when it cannot be opened or is neither.
  virtual std::unique_ptr<OpenFile> OpenForReading(const std::string& name) = 0;

  // The file system of the platform the program was built for.
  static std::unique_ptr<FileSystem> Create();
};

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_FILE_SYSTEM_H_
