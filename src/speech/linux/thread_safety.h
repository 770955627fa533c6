#ifndef VOXIRA_SRC_SPEECH_LINUX_THREAD_SAFETY_H_
#define VOXIRA_SRC_SPEECH_LINUX_THREAD_SAFETY_H_

// Locking that the compiler checks. clang's thread-safety analysis
// (-Wthread-safety, a stage of the tests) reports every read or write of a
// member marked GUARDED_BY without its mutex held, and every call of a
// function marked REQUIRES without it; other compilers see nothing. The
// standard library's mutex carries no such marks, hence the small wrappers
// below.

#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define VOXIRA_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define VOXIRA_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) VOXIRA_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY VOXIRA_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) VOXIRA_THREAD_ANNOTATION(guarded_by(x))
#define REQUIRES(...) VOXIRA_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) VOXIRA_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) VOXIRA_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define EXCLUDES(...) VOXIRA_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))

namespace voxira {

// std::mutex, as a capability the analysis knows.
class CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock() ACQUIRE() { mutex_.lock(); }
  void Unlock() RELEASE() { mutex_.unlock(); }

 private:
  friend class CondVar;
  std::mutex mutex_;
};

// Holds a Mutex for its scope.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~MutexLock() RELEASE() { mutex_.Unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

// A condition variable over a Mutex, which every wait needs held and holds
// again when it returns. A wait may end early, so callers check their
// condition in a loop, where the analysis sees what it reads.
class CondVar {
 public:
  CondVar() = default;
  CondVar(const CondVar&) = delete;
  CondVar& operator=(const CondVar&) = delete;

  void Wait(Mutex& mutex) REQUIRES(mutex) {
    std::unique_lock<std::mutex> lock(mutex.mutex_, std::adopt_lock);
    changed_.wait(lock);
    lock.release();
  }

  // False once |deadline| has passed.
  bool WaitUntil(Mutex& mutex, std::chrono::steady_clock::time_point deadline) REQUIRES(mutex) {
    std::unique_lock<std::mutex> lock(mutex.mutex_, std::adopt_lock);
    const bool woken = changed_.wait_until(lock, deadline) == std::cv_status::no_timeout;
    lock.release();
    return woken;
  }

  void NotifyAll() { changed_.notify_all(); }

 private:
  std::condition_variable changed_;
};

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_THREAD_SAFETY_H_
