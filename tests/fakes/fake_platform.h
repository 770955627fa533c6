#ifndef VOXIRA_TESTS_FAKES_FAKE_PLATFORM_H_
#define VOXIRA_TESTS_FAKES_FAKE_PLATFORM_H_

// Recording fakes of the desktop, the speech engine and the file system.
// They never sleep, show a window or touch the disk: every call is written
// to one shared event log, so tests can assert the exact order of pauses,
// boxes and voice calls.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/desktop.h"
#include "front/platform.h"
#include "reader/file_system.h"
#include "speech/voice.h"

namespace voxira {
namespace fakes {

using EventLog = std::vector<std::string>;

class FakeDesktop : public Desktop {
 public:
  explicit FakeDesktop(EventLog* log) : log_(log) {}

  LocalTime Now() override {
    ++clock_reads;
    if (!later_times.empty()) {
      now = later_times.front();
      later_times.erase(later_times.begin());
      return now;
    }
    return now;
  }
  void UpperCase(std::string* text) override { UpperCaseAscii(text); }
  void ShowMessageBox(const std::string& text, const std::string& title, uint32_t style) override {
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%04x", static_cast<unsigned>(style));
    log_->push_back("box " + std::string(hex) + " " + title + " | " + text);
  }
  void Pause(int milliseconds) override {
    log_->push_back("pause " + std::to_string(milliseconds));
    paused_ms += milliseconds;
    elapsed_ms += milliseconds;
  }
  int64_t Milliseconds() override { return elapsed_ms; }

  LocalTime now;
  std::vector<LocalTime> later_times;  // handed out one per read, when set
  int clock_reads = 0;
  int64_t paused_ms = 0;
  int64_t elapsed_ms = 0;  // moved by the pauses, and by voices whose polls take time

 private:
  EventLog* log_;
};

// How a fake voice behaves.
struct VoiceScript {
  bool creation_fails = false;
  bool speak_fails = false;
  bool polls_fail = false;
  int busy_polls = 0;         // answers 0 this many times, then 1
  bool never_done = false;    // answers 0 for ever
  int lost_after_polls = -1;  // polls fail from this one on, the engine gone for good
  int poll_ms = 0;            // milliseconds that every poll takes
  int64_t own_wait_ms = 0;    // what OwnWaitAllowanceMs answers
  // The answers of each voice's first polls, one letter a poll: 'x' fails,
  // 'b' is busy, 'd' is done. The fields above decide the polls after them.
  std::string poll_answers;
};

class FakeVoiceFactory : public VoiceFactory {
 public:
  explicit FakeVoiceFactory(EventLog* log) : log_(log) {}

  std::unique_ptr<Voice> CreateVoice() override;

  VoiceScript script;
  int created = 0;
  int released = 0;
  int creation_attempts = 0;
  int polls = 0;                    // WaitUntilDone calls of every voice
  std::vector<std::string> spoken;  // every text handed to Speak, in order
  int64_t* clock_ms = nullptr;      // moved on by poll_ms at every poll, when set

 private:
  friend class FakeVoice;
  EventLog* log_;
};

class FakeVoice : public Voice {
 public:
  explicit FakeVoice(FakeVoiceFactory* factory) : factory_(factory) {}
  ~FakeVoice() override {
    ++factory_->released;
    factory_->log_->push_back("release");
  }

  bool Speak(std::string_view text) override {
    factory_->log_->push_back("speak " + std::string(text));
    factory_->spoken.emplace_back(text);
    return !factory_->script.speak_fails;
  }

  bool WaitUntilDone(int timeout_ms, bool* finished) override {
    factory_->log_->push_back("poll " + std::to_string(timeout_ms));
    ++factory_->polls;
    if (factory_->clock_ms != nullptr) *factory_->clock_ms += factory_->script.poll_ms;
    if (Lost()) return false;
    if (answered_ < factory_->script.poll_answers.size()) {
      const char answer = factory_->script.poll_answers[answered_++];
      *finished = answer == 'd';
      return answer != 'x';
    }
    if (factory_->script.polls_fail) return false;
    *finished = !factory_->script.never_done && polls_++ >= factory_->script.busy_polls;
    return true;
  }

  bool EngineLost() override { return Lost(); }
  int64_t OwnWaitAllowanceMs() const override { return factory_->script.own_wait_ms; }

 private:
  bool Lost() const {
    const int after = factory_->script.lost_after_polls;
    return after >= 0 && factory_->polls > after;
  }

  FakeVoiceFactory* factory_;
  int polls_ = 0;
  size_t answered_ = 0;  // of the scripted poll answers
};

inline std::unique_ptr<Voice> FakeVoiceFactory::CreateVoice() {
  ++creation_attempts;
  if (script.creation_fails) {
    log_->push_back("create failed");
    return nullptr;
  }
  ++created;
  log_->push_back("create");
  return std::unique_ptr<Voice>(new FakeVoice(this));
}

// A file system that lives in memory. Entries are listed in the order they
// were added; a search pattern matches an entry by exact name, or any entry
// whose name starts with the pattern minus a final '*'.
class FakeFileSystem : public FileSystem {
 public:
  struct Entry {
    std::string name;
    FoundEntry kind;
    std::string contents;
    bool can_open = true;
    int64_t fail_reads_after = -1;  // bytes handed out before reads fail
    size_t max_read = 0;            // 0: as much as asked for
  };

  Entry& AddFile(const std::string& name, const std::string& contents) {
    entries_.push_back(Entry{name, FoundEntry{}, contents});
    return entries_.back();
  }
  Entry& AddEntry(const std::string& name, FoundEntry kind) {
    entries_.push_back(Entry{name, kind, ""});
    return entries_.back();
  }

  std::string SearchPatternFor(const std::string& name) const override {
    if (!name.empty() && name.back() == '/') return name + "*";
    return name;
  }
  std::unique_ptr<DirectorySearch> FindFirst(const std::string& pattern,
                                             FoundEntry* first) override;
  void KeepUntilShutdown(std::unique_ptr<DirectorySearch> search) override {
    kept.push_back(std::move(search));
  }
  std::unique_ptr<OpenFile> OpenForReading(const std::string& name) override;

  std::vector<std::string> searched;
  std::vector<std::string> opened;
  std::vector<std::unique_ptr<DirectorySearch>> kept;
  int open_files = 0;
  size_t bytes_read = 0;  // by all reads of all files

 private:
  std::vector<Entry> entries_;
};

class FakeSearch : public DirectorySearch {
 public:
  explicit FakeSearch(std::vector<FoundEntry> rest) : rest_(std::move(rest)) {}
  bool Next(FoundEntry* entry) override {
    if (next_ >= rest_.size()) return false;
    *entry = rest_[next_++];
    return true;
  }

 private:
  std::vector<FoundEntry> rest_;
  size_t next_ = 0;
};

class FakeFile : public OpenFile {
 public:
  FakeFile(const FakeFileSystem::Entry& entry, int* open_files, size_t* bytes_read)
      : entry_(entry), open_files_(open_files), bytes_read_(bytes_read) {
    ++*open_files_;
  }
  ~FakeFile() override { --*open_files_; }

  int64_t Read(char* buffer, size_t size) override {
    if (entry_.fail_reads_after >= 0 && static_cast<int64_t>(at_) >= entry_.fail_reads_after) {
      return -1;
    }
    size_t n = std::min(size, entry_.contents.size() - at_);
    if (entry_.max_read != 0) n = std::min(n, entry_.max_read);
    if (entry_.fail_reads_after >= 0) {
      n = std::min(n, static_cast<size_t>(entry_.fail_reads_after) - at_);
    }
    entry_.contents.copy(buffer, n, at_);
    at_ += n;
    *bytes_read_ += n;
    return static_cast<int64_t>(n);
  }

 private:
  const FakeFileSystem::Entry entry_;
  int* open_files_;
  size_t* bytes_read_;
  size_t at_ = 0;
};

inline std::unique_ptr<DirectorySearch> FakeFileSystem::FindFirst(const std::string& pattern,
                                                                  FoundEntry* first) {
  searched.push_back(pattern);
  std::vector<FoundEntry> found;
  const bool prefix = !pattern.empty() && pattern.back() == '*';
  const std::string stem = prefix ? pattern.substr(0, pattern.size() - 1) : pattern;
  for (const Entry& e : entries_) {
    if (prefix ? e.name.compare(0, stem.size(), stem) == 0 && e.name.size() > stem.size()
               : e.name == pattern) {
      found.push_back(e.kind);
    }
  }
  if (found.empty()) return nullptr;
  *first = found.front();
  found.erase(found.begin());
  return std::unique_ptr<DirectorySearch>(new FakeSearch(std::move(found)));
}

inline std::unique_ptr<OpenFile> FakeFileSystem::OpenForReading(const std::string& name) {
  opened.push_back(name);
  for (const Entry& e : entries_) {
    if (e.name == name && e.can_open && !e.kind.directory) {
      return std::unique_ptr<OpenFile>(new FakeFile(e, &open_files, &bytes_read));
    }
  }
  return nullptr;
}

// The three fakes together, with one log.
struct FakePlatform {
  EventLog log;
  FakeDesktop desktop{&log};
  FakeFileSystem files;
  FakeVoiceFactory voices{&log};
  Platform platform{desktop, files, voices};

  FakePlatform() { voices.clock_ms = &desktop.elapsed_ms; }
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  // The log without pauses.
  EventLog WithoutPauses() const {
    EventLog out;
    for (const std::string& e : log) {
      if (e.compare(0, 6, "pause ") != 0) out.push_back(e);
    }
    return out;
  }
};

}  // namespace fakes
}  // namespace voxira

#endif  // VOXIRA_TESTS_FAKES_FAKE_PLATFORM_H_
