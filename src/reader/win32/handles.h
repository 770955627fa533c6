#ifndef VOXIRA_SRC_READER_WIN32_HANDLES_H_
#define VOXIRA_SRC_READER_WIN32_HANDLES_H_

// Owners of the Windows file-system handles, and the quiet error mode that
// every file-system call runs under.

#include <windows.h>

namespace voxira {

// While it lives, a failing file-system call fails quietly instead of
// bringing up a system error box (for a drive with no disk in it, say). The
// error mode that was in force before is restored when it goes.
class QuietErrorMode {
 public:
  QuietErrorMode() : previous_(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
  ~QuietErrorMode() { SetErrorMode(previous_); }
  QuietErrorMode(const QuietErrorMode&) = delete;
  QuietErrorMode& operator=(const QuietErrorMode&) = delete;

 private:
  const UINT previous_;
};

// Owns one handle and closes it when it goes. Traits name the handle's
// "none" value and how it is closed.
template <typename Traits>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE adopted) : handle_(adopted) {}
  ~UniqueHandle() { Reset(); }

  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.handle_) {
    other.handle_ = Traits::kNone();
  }
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = other.handle_;
      other.handle_ = Traits::kNone();
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != Traits::kNone(); }

  // Closes the handle now, if there is one.
  void Reset() {
    if (valid()) {
      const HANDLE handle = handle_;
      handle_ = Traits::kNone();
      Traits::Close(handle);
    }
  }

 private:
  HANDLE handle_ = Traits::kNone();
};

// A file opened with CreateFileA.
struct FileHandleTraits {
  static HANDLE kNone() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE handle) {
    QuietErrorMode quiet;
    CloseHandle(handle);
  }
};

// A directory search started with FindFirstFileA.
struct FindHandleTraits {
  static HANDLE kNone() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE handle) {
    QuietErrorMode quiet;
    FindClose(handle);
  }
};

using UniqueFileHandle = UniqueHandle<FileHandleTraits>;
using UniqueFindHandle = UniqueHandle<FindHandleTraits>;

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_WIN32_HANDLES_H_
