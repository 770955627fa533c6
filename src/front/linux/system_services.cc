// The system services on Linux: the C library's clock and sleeps, ASCII
// upper-casing, and message boxes written to stderr or stdout.

#include "front/linux/system_services.h"

#include <time.h>

#include <cerrno>
#include <cstdio>

#include "common/cp1252.h"
#include "common/system_services.h"

namespace voxira {

namespace {

// Replaces each CR LF by LF, the line end of a terminal.
std::string WithUnixLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// There are no message boxes on a terminal: an error box becomes one line
// "title: text" on stderr, any other box its text on stdout.
class PosixSystemServices : public SystemServices {
 public:
  LocalTime Now() override {
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return LocalTimeFrom(local);
  }

  // ASCII only: the speech library changes the process's LC_CTYPE, and the
  // keyword and vowel tests need nothing but a to z.
  void UpperCase(std::string* text) override { UpperCaseAscii(text); }

  // There is no ANSI code page here: a byte that is not UTF-8 in a UTF-8
  // file is most likely text pasted in from a Western Windows system.
  char32_t AnsiCharacter(unsigned char byte) override { return Cp1252Character(byte); }

  void ShowMessageBox(const std::string& text, const std::string& title,
                      MessageKind kind) override {
    if (kind == MessageKind::kError) {
      const std::string line = title + ": " + WithUnixLineEnds(text) + "\n";
      std::fwrite(line.data(), 1, line.size(), stderr);
      std::fflush(stderr);
    } else {
      const std::string body = WithUnixLineEnds(text) + "\n";
      std::fwrite(body.data(), 1, body.size(), stdout);
      std::fflush(stdout);
    }
  }

  void Pause(int milliseconds) override {
    struct timespec left;
    left.tv_sec = milliseconds / 1000;
    left.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }

  int64_t Milliseconds() override {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  }
};

}  // namespace

std::unique_ptr<SystemServices> MakeLinuxSystemServices() {
  return std::unique_ptr<SystemServices>(new PosixSystemServices());
}

std::unique_ptr<SystemServices> SystemServices::Create() { return MakeLinuxSystemServices(); }

}  // namespace voxira
