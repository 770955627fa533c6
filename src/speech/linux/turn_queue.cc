// The queue of one user's runs, kept as locked files in the runtime folder.

#include "speech/linux/turn_queue.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

#include "speech/linux/sound_server.h"

namespace voxira {

namespace {

constexpr char kQueueFolder[] = "voxira-turns";

// A place and a tag, each as 16 hex digits: "<place>-<tag>". Fixed widths
// make the names sort by place; the tag keeps two runs that took the same
// place at the same moment apart, and makes every name unique, so that a
// name removed once never comes back for another run.
constexpr size_t kNameLength = 33;

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

bool ParsePlace(const char* name, uint64_t* place) {
  if (std::strlen(name) != kNameLength || name[16] != '-') return false;
  for (size_t i = 0; i < kNameLength; ++i) {
    if (i != 16 && std::strchr("0123456789abcdef", name[i]) == nullptr) return false;
  }
  *place = std::strtoull(std::string(name, 16).c_str(), nullptr, 16);
  return true;
}

uint64_t RandomTag() {
  uint64_t tag = 0;
  if (getrandom(&tag, sizeof(tag), GRND_NONBLOCK) == static_cast<ssize_t>(sizeof(tag))) {
    return tag;
  }
  // Only needs to differ between runs that ask at the same moment.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (static_cast<uint64_t>(getpid()) << 32) ^ static_cast<uint64_t>(now.tv_nsec) ^
         static_cast<uint64_t>(now.tv_sec);
}

// A real folder of |uid|'s that nobody else may write to.
bool IsPrivateFolder(int fd, uid_t uid) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool IsLinked(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && info.st_nlink > 0;
}

// A signal that ends a waiting run.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

void ExitQuietly(int) { _exit(0); }

}  // namespace

TurnQueue::TurnQueue(int folder_fd, const TimeBounds& bounds)
    : folder_fd_(folder_fd),
      listing_(fdopendir(dup(folder_fd))),
      bounds_(bounds),
      still_(SteadyClock::time_point(), bounds.longest_running_step) {}

TurnQueue::~TurnQueue() {
  GiveBack();
  if (listing_ != nullptr) closedir(listing_);
  close(folder_fd_);
}

std::unique_ptr<TurnQueue> TurnQueue::InRuntimeFolder(const char* runtime_dir,
                                                      const std::string& root, uid_t uid,
                                                      const TimeBounds& bounds) {
  const std::string path = IsSet(runtime_dir) ? runtime_dir : root + "/" + std::to_string(uid);
  const int runtime = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (runtime < 0) return nullptr;
  int folder = -1;
  if (IsPrivateFolder(runtime, uid)) {
    // Made once, and left for the next run; a read-only runtime folder
    // without it leaves the run without turns.
    mkdirat(runtime, kQueueFolder, 0700);
    folder = openat(runtime, kQueueFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
  close(runtime);
  if (folder < 0) return nullptr;
  if (!IsPrivateFolder(folder, uid)) {
    close(folder);
    return nullptr;
  }
  std::unique_ptr<TurnQueue> queue(new (std::nothrow) TurnQueue(folder, bounds));
  if (!queue) {
    close(folder);
    return nullptr;
  }
  if (queue->listing_ == nullptr) return nullptr;
  return queue;
}

std::unique_ptr<TurnQueue> TurnQueue::ForUser(const TimeBounds& bounds) {
  return InRuntimeFolder(getenv("XDG_RUNTIME_DIR"), kUserRuntimeRoot, getuid(), bounds);
}

std::vector<std::string> TurnQueue::Names() {
  std::vector<std::string> names;
  rewinddir(listing_);
  while (const dirent* entry = readdir(listing_)) {
    uint64_t place;
    if (ParsePlace(entry->d_name, &place)) names.emplace_back(entry->d_name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool TurnQueue::Join() {
  // Each try fails only when another run got in between; a few are plenty.
  for (int attempt = 0; attempt < 8; ++attempt) {
    uint64_t last = 0;
    for (const std::string& name : Names()) {
      uint64_t place = 0;
      ParsePlace(name.c_str(), &place);
      last = std::max(last, place);
    }
    char name[kNameLength + 1];
    std::snprintf(name, sizeof(name), "%016" PRIx64 "-%016" PRIx64, last + 1, RandomTag());
    const int fd =
        openat(folder_fd_, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;  // a folder that cannot be written to
    }
    // Another run's look holds the new file shared for a moment, and may
    // even remove it as dead before the lock is on: then it is made again.
    bool locked = false;
    for (int wait = 0; wait < 50 && !locked; ++wait) {
      locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
      if (!locked) usleep(200);
    }
    if (locked && IsLinked(fd)) {
      own_fd_ = fd;
      own_name_ = name;
      played_ = 0;
      return true;
    }
    unlinkat(folder_fd_, name, 0);
    close(fd);
  }
  return false;
}

TurnQueue::Life TurnQueue::Check(const std::string& name, uint64_t* count) {
  const int fd = openat(folder_fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Life::kGone;
  // Any failure but a lock held elsewhere leaves the file to the silence
  // rule rather than remove a live run's place.
  if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
    unlinkat(folder_fd_, name.c_str(), 0);
    close(fd);
    return Life::kDead;
  }
  if (count != nullptr &&
      pread(fd, count, sizeof(*count), 0) != static_cast<ssize_t>(sizeof(*count))) {
    *count = 0;
  }
  close(fd);
  return Life::kAlive;
}

TurnQueue::Standing TurnQueue::Ask(SteadyClock::time_point now) {
  if (!in_queue() && !Join()) return Standing::kFree;
  return Look(now);
}

TurnQueue::Standing TurnQueue::Look(SteadyClock::time_point now) {
  if (in_queue() && !IsLinked(own_fd_)) GiveBack();
  if (!in_queue() && !Join()) return Standing::kFree;
  for (const std::string& name : Names()) {
    if (name >= own_name_) break;
    uint64_t count = 0;
    if (Check(name, &count) != Life::kAlive) continue;
    // The first live run ahead has the turn, or is about to take it.
    if (name != watched_ || count != watched_count_) {
      watched_ = name;
      watched_count_ = count;
      still_.Restart(now);
      return Standing::kWaiting;
    }
    if (still_.Advance(now) < bounds_.turn_silence) return Standing::kWaiting;
    // Silent for too long: its place goes, and the run after it is looked
    // at afresh.
    unlinkat(folder_fd_, name.c_str(), 0);
    watched_.clear();
  }
  return Standing::kMine;
}

void TurnQueue::Played() {
  if (!in_queue()) return;
  ++played_;
  if (pwrite(own_fd_, &played_, sizeof(played_), 0) < 0) {
    // The run ahead of a waiter then looks silent, and loses its turn only
    // as a stopped one would.
  }
}

bool TurnQueue::Lost() const { return in_queue() && !IsLinked(own_fd_); }

bool TurnQueue::Wanted() {
  if (!in_queue()) return false;
  for (const std::string& name : Names()) {
    if (name != own_name_ && Check(name, nullptr) == Life::kAlive) return true;
  }
  return false;
}

void TurnQueue::GiveBack() {
  if (!in_queue()) return;
  // The name is this run's alone, even when its place was taken.
  if (IsLinked(own_fd_)) unlinkat(folder_fd_, own_name_.c_str(), 0);
  close(own_fd_);
  own_fd_ = -1;
  own_name_.clear();
  watched_.clear();
}

QuietExitOnSignals::QuietExitOnSignals() {
  struct sigaction action {};
  action.sa_handler = &ExitQuietly;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < 3; ++i) {
    sigaction(kEndingSignals[i], nullptr, &previous_[i]);
    // A signal the run was started to ignore (nohup, a job started with &
    // in a script) stays ignored.
    if (previous_[i].sa_handler != SIG_IGN) sigaction(kEndingSignals[i], &action, nullptr);
  }
}

QuietExitOnSignals::~QuietExitOnSignals() {
  for (size_t i = 0; i < 3; ++i) sigaction(kEndingSignals[i], &previous_[i], nullptr);
}

}  // namespace voxira
