#ifndef VOXIRA_TESTS_KIT_FAKE_FILE_SYSTEM_H_
#define VOXIRA_TESTS_KIT_FAKE_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/event_log.h"
#include "reader/file_system.h"

namespace voxira {
namespace fakes {

// A file system that lives in memory, with the rules the real ones share:
// names are '/'-separated and relative to one current folder ("." and ".."
// are resolved as written); '*' and '?' in the last part of a search pattern
// match the entries of that one folder, in the order they were added; a
// pattern with a NUL or a wildcard in a folder part finds nothing; only
// plain files (hidden ones too) open, by their exact name. Every search,
// open and close is written to the log.
class FakeFileSystem : public FileSystem {
 public:
  struct Entry {
    std::string name;
    FoundEntry kind;
    std::string contents;
    bool can_open = true;
    int64_t fail_reads_after = -1;  // bytes handed out before reads fail
    size_t max_read = 0;            // the most bytes a read hands out; 0: as many as asked for
    // When set, asked before each read for the most bytes that read hands
    // out, in place of max_read.
    std::function<size_t()> read_limit;
    int64_t size_hint = -1;          // what an open file reports as its size
    bool arrives_over_time = false;  // read as a pipe is
    // The writer of a file that arrives over time pauses before each of the
    // byte offsets in |pauses| (ascending): a read with a wait then finds
    // nothing, and no read hands out bytes on both sides of a pause.
    std::vector<size_t> pauses;
  };

  // |log| may be null (see event_log.h).
  explicit FakeFileSystem(EventLog* log = nullptr) : log_(log) {}

  // Adds a plain file, or an entry of another kind. A folder needs no entry
  // of its own for the entries inside it to be found.
  Entry& AddFile(const std::string& name, std::string contents);
  Entry& AddEntry(const std::string& name, FoundEntry kind);

  std::string SearchPatternFor(const std::string& name) const override;
  std::unique_ptr<DirectorySearch> FindFirst(const std::string& pattern,
                                             FoundEntry* first) override;
  void KeepUntilShutdown(std::unique_ptr<DirectorySearch> search) override;
  std::unique_ptr<OpenFile> OpenForReading(const std::string& name) override;

  std::vector<std::string> searched;  // every pattern, as it was asked for
  std::vector<std::string> opened;    // every name an open was asked for
  std::vector<std::unique_ptr<DirectorySearch>> kept;
  int open_files = 0;
  size_t bytes_read = 0;  // by all reads of all files
  int empty_reads = 0;    // reads that asked for no bytes at all
  int waits_run_out = 0;  // reads with a wait that found nothing in time

 private:
  friend class FakeFile;
  void Log(const std::string& event);

  EventLog* log_;
  std::deque<Entry> entries_;  // a deque, so that open files can refer to their entry
};

}  // namespace fakes
}  // namespace voxira

#endif  // VOXIRA_TESTS_KIT_FAKE_FILE_SYSTEM_H_
