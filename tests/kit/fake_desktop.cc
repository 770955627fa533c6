/*
 * Answers the Desktop calls from fields a test can set and read, and writes boxes and pauses down
 * only when there is a log.
 */
#include "kit/fake_desktop.h"

#include <cstdio>

#include "common/cp1252.h"
#include "common/text.h"

namespace voxira {
namespace fakes {

LocalTime FakeDesktop::Now() {
  ++clock_reads;
  // Once the queue is empty, now keeps the last time taken from it and later reads repeat that.
  if (!later_times.empty()) {
    now = later_times.front();
    later_times.erase(later_times.begin());
  }
  return now;
}

void FakeDesktop::UpperCase(std::string* text) { UpperCaseAscii(text); }

char32_t FakeDesktop::AnsiCharacter(unsigned char byte) { return Cp1252Character(byte); }

void FakeDesktop::ShowMessageBox(const std::string& text, const std::string& title,
                                 uint32_t style) {
  ++boxes;
  if (log_ == nullptr) return;
  // Style 0x10 is written as "0x0010", and a full eight digits still fit.
  char hex[16];
  std::snprintf(hex, sizeof(hex), "0x%04x", static_cast<unsigned>(style));
  Record(*log_, "box ", std::string(hex) + " " + title + " | " + text);
}

void FakeDesktop::Pause(int milliseconds) {
  paused_ms += milliseconds;
  elapsed_ms += milliseconds;
  if (log_ != nullptr) Record(*log_, "pause ", milliseconds);
}

AnsiCharacters Cp1252Characters() {
  AnsiCharacters characters;
  for (size_t i = 0; i < characters.size(); ++i) {
    // Index 5 holds the character of byte 0x85.
    characters[i] = Cp1252Character(static_cast<unsigned char>(0x80 + i));
  }
  return characters;
}

}  // namespace fakes
}  // namespace voxira
