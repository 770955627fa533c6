#ifndef VOXIRA_SRC_COMMON_DESKTOP_H_
#define VOXIRA_SRC_COMMON_DESKTOP_H_

#include <cstdint>
#include <memory>
#include <string>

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

// Message box styles the program uses.
constexpr uint32_t kErrorBoxStyle = 0x2010;  // OK, stop sign, task-modal
constexpr uint32_t kAboutBoxStyle = 0x1040;  // OK, information, system-modal
constexpr uint32_t kIconHandBit = 0x0010;

// Upper-cases a to z in place and leaves every other byte as it is: all that
// the keyword and vowel tests rely on, where no system upper-casing is used.
inline void UpperCaseAscii(std::string* text) {
  for (char& c : *text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

// The desktop services the program needs: the clock, upper-casing, a plain
// pause and message boxes. Abstract so that tests can record what happens
// instead of sleeping or showing windows.
class Desktop {
 public:
  virtual ~Desktop() = default;

  // Reads the local clock.
  virtual LocalTime Now() = 0;

  // Upper-cases |text| in place with the system's upper-casing; the length
  // stays the same and a to z always become A to Z.
  virtual void UpperCase(std::string* text) = 0;

  // Shows a message box with no owner and returns when it has been closed.
  virtual void ShowMessageBox(const std::string& text, const std::string& title,
                              uint32_t style) = 0;

  // Pauses the calling thread.
  virtual void Pause(int milliseconds) = 0;

  // The desktop of the platform the program was built for.
  static std::unique_ptr<Desktop> Create();
};

}  // namespace voxira

#endif  // VOXIRA_SRC_COMMON_DESKTOP_H_
