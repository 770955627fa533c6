#ifndef VOXIRA_SRC_SPEECH_LINUX_TURN_QUEUE_H_
#define VOXIRA_SRC_SPEECH_LINUX_TURN_QUEUE_H_

// The turns that one user's runs take to speak, so that they never talk over
// each other.

#include <dirent.h>
#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "speech/linux/running_time.h"
#include "speech/linux/time_bounds.h"

namespace voxira {

// The order in which one user's runs speak: each text waits for its turn,
// first come first served, so that two runs at once (the hourly TIME while a
// file is read) never talk over each other.
//
// The queue is a folder in the user's runtime folder. A run that asks for a
// turn adds a file to it, named after its place in the queue (one more than
// the highest place there) and a random tag, and keeps an exclusive flock on
// that file for as long as it waits or speaks. The file names sort in the
// order of arrival; the run whose file comes first among those still locked
// has the turn. The kernel drops the lock of a run that dies, so its file
// counts for nothing from then on and whoever looks next removes it: the
// lock gives liveness, the names give the order. No lock guards the folder
// itself (a run stopped while holding one would stop everybody): a place is
// taken by creating its file exclusively, and a file that is removed from
// under its maker before its lock is on is noticed by the maker, which asks
// again.
//
// The run that speaks counts each piece of sound it plays in its file. A run
// that waits watches the count of the run ahead of it; one that has not moved
// for TimeBounds::turn_silence of running time (the speaker was stopped with
// SIGSTOP or is hung) has its file removed, which gives the turn to the next
// one. The speaker notices the removal before it plays on (Lost), and asks
// again at the back of the queue.
//
// Used by one thread at a time.
class TurnQueue {
 public:
  // Takes over |folder_fd|, the queue's folder.
  TurnQueue(int folder_fd, const TimeBounds& bounds);
  // Leaves the queue.
  ~TurnQueue();
  TurnQueue(const TurnQueue&) = delete;
  TurnQueue& operator=(const TurnQueue&) = delete;

  // The queue in the runtime folder of user |uid|: |runtime_dir| (the value
  // of XDG_RUNTIME_DIR; null or empty when unset), else <root>/<uid>, the
  // rule the search for the sound server follows. The folder must be a real
  // folder (not a symlink) owned by |uid| that nobody else may write to, so
  // that no other user's runs are ever waited for. Null when it cannot be
  // used.
  static std::unique_ptr<TurnQueue> InRuntimeFolder(const char* runtime_dir,
                                                    const std::string& root, uid_t uid,
                                                    const TimeBounds& bounds);
  // The same for this process: XDG_RUNTIME_DIR, /run/user and the real user.
  static std::unique_ptr<TurnQueue> ForUser(const TimeBounds& bounds);

  enum class Standing {
    kMine,     // the turn is this run's
    kWaiting,  // another run speaks, or waits ahead of this one
    kFree,     // the queue cannot be used now: speak without a turn
  };

  // Takes a place at the back of the queue, unless this run has one already,
  // and looks where it stands.
  Standing Ask(SteadyClock::time_point now);

  // For a run that waits: looks again. Removes the files of dead runs, and
  // that of a run ahead whose count has not moved for the limit. A run whose
  // own file was removed while it waited (it was stopped itself) asks again
  // at the back.
  Standing Look(SteadyClock::time_point now);

  // For the run that speaks: it has played another piece of sound.
  void Played();

  // True once the speaking run's place was taken from it.
  bool Lost() const;

  // True when another live run is in the queue.
  bool Wanted();

  // Leaves the queue; the next run goes on at its next look.
  void GiveBack();

  bool in_queue() const { return own_fd_ >= 0; }

 private:
  enum class Life { kGone, kDead, kAlive };

  bool Join();
  Life Check(const std::string& name, uint64_t* count);
  // The names of the queue's files, in order.
  std::vector<std::string> Names();

  const int folder_fd_;
  DIR* const listing_;
  const TimeBounds bounds_;

  int own_fd_ = -1;
  std::string own_name_;
  uint64_t played_ = 0;

  // The run ahead that is being watched, its count, and for how long of
  // running time the count has stood still.
  std::string watched_;
  uint64_t watched_count_ = 0;
  RunningTime still_;
};

// While it lives, SIGINT, SIGTERM and SIGHUP end the process at once with exit
// code 0: a run that only waits for its turn has nothing to finish, and
// nothing to say.
class QuietExitOnSignals {
 public:
  QuietExitOnSignals();
  ~QuietExitOnSignals();
  QuietExitOnSignals(const QuietExitOnSignals&) = delete;
  QuietExitOnSignals& operator=(const QuietExitOnSignals&) = delete;

 private:
  struct sigaction previous_[3];
};

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_TURN_QUEUE_H_
