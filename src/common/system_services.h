#ifndef VOXIRA_SRC_COMMON_SYSTEM_SERVICES_H_
#define VOXIRA_SRC_COMMON_SYSTEM_SERVICES_H_

// The system services that the front end and the speech routine use besides
// the files and the speech engine, behind one interface for every platform.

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

// What a message box tells the user. Each platform shows the kinds in its
// own way: as boxes of their own style on Windows, on stderr or stdout on a
// terminal.
enum class MessageKind {
  kError,  // the speech engine cannot be used
  kAbout,  // the usage and about message
};

// The short plain pause of the program: before the greeting, for the speech
// engine's probe, and for every line of a text handed to a voice.
constexpr int kShortPauseMs = 10;

// The system services the program needs besides its files and its speech
// engine: the clock, upper-casing, a plain pause, a steady count of
// milliseconds and message boxes. Abstract so that tests can record what
// happens instead of sleeping or showing windows.
class SystemServices {
 public:
  virtual ~SystemServices() = default;

  // Reads the local clock.
  virtual LocalTime Now() = 0;

  // Upper-cases |text| in place with the system's upper-casing; the length
  // stays the same and a to z always become A to Z.
  virtual void UpperCase(std::string* text) = 0;

  // The character that |byte| (0x80 or above) stands for in the system's
  // ANSI code page; U+FFFD when it stands for none on its own.
  virtual char32_t AnsiCharacter(unsigned char byte) = 0;

  // Shows a message box of |kind| with no owner and returns when it has
  // been closed.
  virtual void ShowMessageBox(const std::string& text, const std::string& title,
                              MessageKind kind) = 0;

  // Pauses the calling thread.
  virtual void Pause(int milliseconds) = 0;

  // A count of milliseconds that only moves forward, for measuring how long
  // a wait has lasted. Not the wall clock: setting the clock does not move it.
  virtual int64_t Milliseconds() = 0;

  // The system services of the platform the program was built for.
  static std::unique_ptr<SystemServices> Create();
};

}  // namespace voxira

#endif  // VOXIRA_SRC_COMMON_SYSTEM_SERVICES_H_
