#ifndef VOXIRA_TESTS_KIT_FAKE_SYSTEM_SERVICES_H_
#define VOXIRA_TESTS_KIT_FAKE_SYSTEM_SERVICES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/system_services.h"
#include "kit/event_log.h"
#include "reader/file_decoder.h"

namespace voxira {
namespace fakes {

// System services that never sleep and show no window: their clock is set
// by the test, their pauses move a count of milliseconds, and their pauses
// and boxes are written to the log.
class FakeSystemServices : public SystemServices {
 public:
  // |log| may be null (see event_log.h).
  explicit FakeSystemServices(EventLog* log) : log_(log) {}

  LocalTime Now() override;
  void UpperCase(std::string* text) override;
  // Code page 1252.
  char32_t AnsiCharacter(unsigned char byte) override;
  void ShowMessageBox(const std::string& text, const std::string& title, MessageKind kind) override;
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

// Code page 1252 as the file reader takes it: the fake system services' code page.
AnsiCharacters Cp1252Characters();

}  // namespace fakes
}  // namespace voxira

#endif  // VOXIRA_TESTS_KIT_FAKE_SYSTEM_SERVICES_H_
