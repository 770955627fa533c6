/*
 * Serves the clock, boxes and pauses from plain fields; Pause moves the same elapsed_ms that
 * Milliseconds answers, so waiting code sees time pass.
 */
#include "kit/fake_system_services.h"

#include "common/cp1252.h"
#include "common/text.h"

namespace voxira {
namespace fakes {

LocalTime FakeSystemServices::Now() {
  ++clock_reads;
  // With two times queued, the third read returns the second one again.
  if (!later_times.empty()) {
    now = later_times.front();
    later_times.erase(later_times.begin());
  }
  return now;
}

void FakeSystemServices::UpperCase(std::string* text) { UpperCaseAscii(text); }

char32_t FakeSystemServices::AnsiCharacter(unsigned char byte) { return Cp1252Character(byte); }

void FakeSystemServices::ShowMessageBox(const std::string& text, const std::string& title,
                                        MessageKind kind) {
  ++boxes;
  // The box is already counted here, log or no log.
  if (log_ == nullptr) return;
  const char* const what = kind == MessageKind::kError ? "box error " : "box about ";
  Record(*log_, what, title + " | " + text);
}

void FakeSystemServices::Pause(int milliseconds) {
  // Only pauses add to this count, while elapsed_ms may also be moved by voices.
  paused_ms += milliseconds;
  elapsed_ms += milliseconds;
  if (log_ != nullptr) Record(*log_, "pause ", milliseconds);
}

AnsiCharacters Cp1252Characters() {
  AnsiCharacters characters;
  for (size_t i = 0; i < characters.size(); ++i) {
    // The table begins at byte 0x80, so index 0 is that byte.
    characters[i] = Cp1252Character(static_cast<unsigned char>(0x80 + i));
  }
  return characters;
}

}  // namespace fakes
}  // namespace voxira
