// The system services on Windows: the local clock, the system's ANSI
// upper-casing, real message boxes and plain sleeps.

#include "front/win32/system_services.h"

#include <windows.h>

#include "front/win32/message_box_style.h"

namespace voxira {

namespace {

class Win32SystemServices : public SystemServices {
 public:
  LocalTime Now() override {
    SYSTEMTIME now;
    GetLocalTime(&now);
    LocalTime t;
    t.year = now.wYear;
    t.month = now.wMonth;
    t.day = now.wDay;
    t.hour = now.wHour;
    t.minute = now.wMinute;
    t.second = now.wSecond;
    return t;
  }

  void UpperCase(std::string* text) override {
    // CharUpperBuffA takes a DWORD count; a text longer than that is done in
    // pieces. Every byte is converted, NUL bytes included.
    constexpr size_t kMaxPiece = 0x7FFFFFFF;
    for (size_t at = 0; at < text->size(); at += kMaxPiece) {
      const size_t piece = text->size() - at < kMaxPiece ? text->size() - at : kMaxPiece;
      CharUpperBuffA(&(*text)[at], static_cast<DWORD>(piece));
    }
  }

  char32_t AnsiCharacter(unsigned char byte) override {
    const char single = static_cast<char>(byte);
    wchar_t wide[2] = {};
    // A lead byte of a double-byte code page is no character on its own:
    // the conversion refuses it.
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &single, 1, wide, 2) != 1) return 0xFFFD;
    return wide[0] >= 0xD800 && wide[0] <= 0xDFFF ? 0xFFFD : wide[0];
  }

  void ShowMessageBox(const std::string& text, const std::string& title,
                      MessageKind kind) override {
    MessageBoxA(nullptr, text.c_str(), title.c_str(), MessageBoxStyle(kind));
  }

  void Pause(int milliseconds) override { Sleep(static_cast<DWORD>(milliseconds)); }

  // The performance counter, which does not wrap as GetTickCount does.
  int64_t Milliseconds() override {
    LARGE_INTEGER count;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return count.QuadPart / frequency.QuadPart * 1000 +
           count.QuadPart % frequency.QuadPart * 1000 / frequency.QuadPart;
  }
};

}  // namespace

std::unique_ptr<SystemServices> MakeWin32SystemServices() {
  return std::unique_ptr<SystemServices>(new Win32SystemServices());
}

std::unique_ptr<SystemServices> SystemServices::Create() { return MakeWin32SystemServices(); }

}  // namespace voxira
