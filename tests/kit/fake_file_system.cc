/*
 * Keeps entries in memory and answers searches and opens by comparing resolved names. Names pass
 * through Resolve both when added and when looked up, so "folder/../plain.txt" meets the entry
 * "plain.txt". A search gathers its matches at once, hands out the first and leaves the rest to a
 * FakeSearch. An open hands out a FakeFile, which reads straight from the entry and reports its
 * counts and its closing to the file system, so the file system must outlive it.
 */
#include "kit/fake_file_system.h"

#include <algorithm>
#include <utility>

namespace voxira {
namespace fakes {

namespace {

// |path| with "." and empty parts dropped and each ".." taking away the part
// before it. A ".." with nothing before it stays, so that it names nothing
// the fake holds.
std::string Resolve(const std::string& path) {
  std::vector<std::string> parts;
  size_t at = 0;
  // A path ending in '/' brings at to exactly the size: substr still accepts that and gives one
  // last empty part, which is dropped.
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(at, end - at);
    // "a/./b/../c" becomes "a/c", while "a/../../b" becomes "../b".
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string resolved = !path.empty() && path[0] == '/' ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) resolved += (i == 0 ? "" : "/") + parts[i];
  return resolved;
}

// '*' stands for any run of bytes, '?' for any one byte. On a mismatch the
// last '*' takes one byte more, so the work stays linear in each length.
bool Matches(const std::string& pattern, const std::string& name) {
  size_t p = 0, n = 0;
  size_t star = std::string::npos, star_n = 0;
  while (n < name.size()) {
    // A '*' in the pattern is kept out of the plain comparison, or a '*' in the name would use it
    // up as one byte.
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && pattern[p] == name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (star != std::string::npos) {
      // For "*.txt" and "a.b.txt" the first '.' fits but 'b' is not 't', so the star grows from
      // "a" to "a." and then "a.b", after which ".txt" fits.
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern left over means the name ended too soon: "a?" does not match "a".
  return p == pattern.size();
}

// The folder part and the last part of |path|.
std::pair<std::string, std::string> Split(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  // The slash stays with the folder, so that "/x" gives "/" and not the empty folder of a relative
  // name.
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

class FakeSearch : public DirectorySearch {
 public:
  explicit FakeSearch(std::vector<FoundEntry> rest) : rest_(std::move(rest)) {}
  bool Next(FoundEntry* entry) override {
    // At the end the entry is left untouched, and later calls answer false again.
    if (next_ >= rest_.size()) return false;
    *entry = rest_[next_++];
    return true;
  }

 private:
  std::vector<FoundEntry> rest_;
  size_t next_ = 0;
};

}  // namespace

class FakeFile : public OpenFile {
 public:
  FakeFile(const std::string& name, const FakeFileSystem::Entry& entry, FakeFileSystem* files)
      : name_(name), entry_(entry), files_(files) {
    ++files_->open_files;
  }
  ~FakeFile() override {
    --files_->open_files;
    files_->Log("close " + name_);
  }

  int64_t SizeHint() const override { return entry_.size_hint; }
  bool ArrivesOverTime() const override { return entry_.arrives_over_time; }

  int64_t ReadWithin(char* buffer, size_t size, std::chrono::milliseconds wait) override {
    if (!entry_.arrives_over_time) return OpenFile::ReadWithin(buffer, size, wait);
    // One wait uses up one pause: with a pause at 4 and four bytes read, this call finds nothing
    // and the next reads on from byte 4.
    if (next_pause_ < entry_.pauses.size() && entry_.pauses[next_pause_] <= at_) {
      ++next_pause_;
      ++files_->waits_run_out;
      files_->Log("pause " + name_);
      return kNothingYet;
    }
    return Read(buffer, size);
  }

  int64_t Read(char* buffer, size_t size) override {
    if (size == 0) ++files_->empty_reads;
    const size_t fail_after = entry_.fail_reads_after < 0
                                  ? entry_.contents.size()
                                  : static_cast<size_t>(entry_.fail_reads_after);
    // With fail_reads_after 5, five bytes come out and the next read fails. Testing this first
    // also keeps the unsigned fail_after - at_ below from wrapping.
    if (entry_.fail_reads_after >= 0 && at_ >= fail_after) return -1;
    size_t n = std::min({size, entry_.contents.size() - at_, fail_after - at_});
    // A read_limit function is called once for each read that gets this far; 0 from either source
    // means no limit.
    const size_t limit = entry_.read_limit ? entry_.read_limit() : entry_.max_read;
    if (limit != 0) n = std::min(n, limit);
    if (next_pause_ < entry_.pauses.size()) {
      if (entry_.pauses[next_pause_] <= at_) ++next_pause_;  // a blocking read waits it out
      // With pauses at 3 and 6, a read from 0 stops at 3 and the next passes that pause and stops
      // at 6.
      if (next_pause_ < entry_.pauses.size()) n = std::min(n, entry_.pauses[next_pause_] - at_);
    }
    entry_.contents.copy(buffer, n, at_);
    at_ += n;
    files_->bytes_read += n;
    return static_cast<int64_t>(n);
  }

 private:
  const std::string name_;
  const FakeFileSystem::Entry& entry_;
  FakeFileSystem* files_;
  size_t at_ = 0;
  size_t next_pause_ = 0;  // the first pause not yet waited out
};

// The returned reference stays good as more entries are added, so a test can set the other fields
// through it.
FakeFileSystem::Entry& FakeFileSystem::AddFile(const std::string& name, std::string contents) {
  Entry& entry = entries_.emplace_back();
  entry.name = Resolve(name);
  entry.contents = std::move(contents);
  return entry;
}

FakeFileSystem::Entry& FakeFileSystem::AddEntry(const std::string& name, FoundEntry kind) {
  Entry& entry = entries_.emplace_back();
  entry.name = Resolve(name);
  entry.kind = kind;
  return entry;
}

std::string FakeFileSystem::SearchPatternFor(const std::string& name) const {
  if (!name.empty() && name.back() == '/') return name + "*";
  return name;
}

std::unique_ptr<DirectorySearch> FakeFileSystem::FindFirst(const std::string& pattern,
                                                           FoundEntry* first) {
  // Noted before the checks, so refused patterns are listed too.
  searched.push_back(pattern);
  Log("search " + pattern);
  const auto [folder, last] = Split(pattern);
  if (last.empty() || pattern.find('\0') != std::string::npos || HasWildcard(folder)) {
    return nullptr;
  }
  std::vector<FoundEntry> found;
  const std::string wanted = Resolve(pattern);
  const std::string in_folder = Resolve(folder);
  for (const Entry& e : entries_) {
    if (HasWildcard(last)) {
      const auto [entry_folder, entry_last] = Split(e.name);
      // Both folders are resolved because Split leaves an ending slash that entry names, once
      // resolved, lack.
      if (Resolve(entry_folder) == in_folder && Matches(last, entry_last)) {
        found.push_back(e.kind);
      }
    } else if (e.name == wanted) {
      found.push_back(e.kind);
    }
  }
  // No match gives a null search, with the caller's entry unchanged.
  if (found.empty()) return nullptr;
  *first = found.front();
  found.erase(found.begin());
  return std::make_unique<FakeSearch>(std::move(found));
}

void FakeFileSystem::KeepUntilShutdown(std::unique_ptr<DirectorySearch> search) {
  kept.push_back(std::move(search));
}

std::unique_ptr<OpenFile> FakeFileSystem::OpenForReading(const std::string& name) {
  opened.push_back(name);
  // Resolve drops an ending slash, so without this test "plain.txt/" would open "plain.txt".
  if (name.find('\0') == std::string::npos && !name.empty() && name.back() != '/') {
    const std::string wanted = Resolve(name);
    for (const Entry& e : entries_) {
      // An entry that cannot open does not end the scan; a later one of the same name may still
      // open.
      if (e.name == wanted && e.can_open && !e.kind.directory && !e.kind.system) {
        Log("open " + name);
        return std::make_unique<FakeFile>(name, e, this);
      }
    }
  }
  Log("open " + name + " failed");
  return nullptr;
}

void FakeFileSystem::Log(const std::string& event) {
  if (log_ != nullptr) Record(*log_, event.c_str());
}

}  // namespace fakes
}  // namespace voxira
