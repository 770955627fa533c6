// The file test, over the reader's file system.

#include "reader/existing_file.h"

#include <memory>
#include <utility>

namespace voxira {

namespace {

constexpr size_t kMaxSearchedName = 256;

}  // namespace

bool MatchesExistingFile(const std::string& text, FileSystem& files) {
  if (text.empty()) return false;
  const std::string pattern = files.SearchPatternFor(files.TruncateName(text, kMaxSearchedName));
  FoundEntry entry;
  std::unique_ptr<DirectorySearch> search = files.FindFirst(pattern, &entry);
  if (!search) return false;
  // FindFirst has already filled |entry|, so it is tested before Next overwrites it.
  do {
    if (!entry.directory && !entry.hidden && !entry.system) {
      // The search is handed over here, so the loop must not go on to call Next. On a false answer
      // it is released on return instead.
      files.KeepUntilShutdown(std::move(search));
      return true;
    }
  } while (search->Next(&entry));
  return false;
}

}  // namespace voxira
