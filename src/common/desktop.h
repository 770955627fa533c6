#ifndef VOXIRA_SRC_COMMON_DESKTOP_H_
#define VOXIRA_SRC_COMMON_DESKTOP_H_

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "common/text.h"

namespace voxira {

// The local wall-clock time, as the system reports it.
struct LocalTime {
  int year = 0;
  int month = 0;   // 1 to 12
  int day = 0;     // 1 to 31
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
  int second = 0;  // 0 to 59
};

// The local time that the C library's broken-down time |local| stands for.
inline LocalTime LocalTimeFrom(const std::tm& local) {
  LocalTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  return t;
}

// Message box styles the program uses.
constexpr uint32_t kErrorBoxStyle = 0x2010;  // OK, stop sign, task-modal
constexpr uint32_t kAboutBoxStyle = 0x1040;  // OK, information, system-modal
constexpr uint32_t kIconHandBit = 0x0010;

// The desktop services the program needs: the clock, upper-casing, a plain
// pause, a steady count of milliseconds and message boxes. Abstract so that
// tests can record what happens instead of sleeping or showing windows.
class Desktop {
 public:
  virtual ~Desktop() = default;

  // Reads the local clock.
  virtual LocalTime Now() = 0;

  // Upper-cases |text| in place with the system's upper-casing; the length
  // stays the same and a to z always become A to Z.
  virtual void UpperCase(std::string* text) = 0;

  // The character that |byte| (0x80 or above) stands for in the system's
  // ANSI code page; U+FFFD when it stands for none on its own.
  virtual char32_t AnsiCharacter(unsigned char byte) = 0;

  // Shows a message box with no owner and returns when it has been closed.
  virtual void ShowMessageBox(const std::string& text, const std::string& title,
                              uint32_t style) = 0;

  // Pauses the calling thread.
  virtual void Pause(int milliseconds) = 0;

  // A count of milliseconds that only moves forward, for measuring how long
  // a wait has lasted. Not the wall clock: setting the clock does not move it.
  virtual int64_t Milliseconds() = 0;

  // The desktop of the platform the program was built for.
  static std::unique_ptr<Desktop> Create();
};

}  // namespace voxira

#endif  // VOXIRA_SRC_COMMON_DESKTOP_H_
