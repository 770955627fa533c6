#ifndef VOXIRA_TESTS_KIT_FAKE_DESKTOP_H_
#define VOXIRA_TESTS_KIT_FAKE_DESKTOP_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/desktop.h"
#include "kit/event_log.h"
#include "reader/file_decoder.h"

namespace voxira {
namespace fakes {

// A desktop that never sleeps and shows no window: its clock is set by the
// test, its pauses move a count of milliseconds, and its pauses and boxes
// are written to the log.
class FakeDesktop : public Desktop {
 public:
  // |log| may be null (see event_log.h).
  explicit FakeDesktop(EventLog* log) : log_(log) {}

  LocalTime Now() override;
  void UpperCase(std::string* text) override;
  // Code page 1252.
  char32_t AnsiCharacter(unsigned char byte) override;
  void ShowMessageBox(const std::string& text, const std::string& title, uint32_t style) override;
  void Pause(int milliseconds) override;
  int64_t Milliseconds() override { return elapsed_ms; }

  LocalTime now;
  std::vector<LocalTime> later_times;  // handed out one per read, when set
  int clock_reads = 0;
  int boxes = 0;
  int64_t paused_ms = 0;
  int64_t elapsed_ms = 0;  // moved by the pauses, and by voices whose polls take time

 private:
  EventLog* log_;
};

// Code page 1252 as the file reader takes it: the fake desktop's code page.
AnsiCharacters Cp1252Characters();

}  // namespace fakes
}  // namespace voxira

#endif  // VOXIRA_TESTS_KIT_FAKE_DESKTOP_H_
