#ifndef VOXIRA_TESTS_GTEST_PORT_GTEST_INTERNAL_CUSTOM_GTEST_PORT_H_
#define VOXIRA_TESTS_GTEST_PORT_GTEST_INTERNAL_CUSTOM_GTEST_PORT_H_

// GoogleTest's hook for local settings, found before its own empty one. The
// Windows build uses GCC's win32 thread model, whose library has no
// std::mutex; GoogleTest's only use of it is its Notification, given here
// with a Windows event instead. Everything else of its threading support
// calls Windows already.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

// Lets one thread wait until another says it may go on.
class Notification {
 public:
  Notification() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~Notification() { CloseHandle(event_); }
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { SetEvent(event_); }
  void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

 private:
  const HANDLE event_;
};

}  // namespace internal
}  // namespace testing

#endif  // VOXIRA_TESTS_GTEST_PORT_GTEST_INTERNAL_CUSTOM_GTEST_PORT_H_
