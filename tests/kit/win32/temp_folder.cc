#include "kit/temp_folder.h"

#include <windows.h>

#include <string>

namespace voxira {
namespace kit {

namespace {

std::wstring Wide(const std::string& text) {
  std::wstring wide(text.size(), L'\0');
  wide.resize(
      static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                              &wide[0], static_cast<int>(wide.size()))));
  return wide;
}

// Removes |folder| (with its separator at the end) and everything in it.
// Wide calls, so that names beyond the ANSI code page go too; read-only and
// hidden entries have their attributes taken off first.
void RemoveAll(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + name;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveAll(path + L"\\");
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

}  // namespace

TempFolder::TempFolder() {
  char temp[MAX_PATH];
  if (GetTempPathA(sizeof temp, temp) == 0) return;
  // A space in the name, so that every test also meets one in its paths.
  for (int n = 1; n < 10000; ++n) {
    const std::string folder = std::string(temp) + "voxira kit " + std::to_string(n);
    if (CreateDirectoryA(folder.c_str(), nullptr)) {
      path_ = folder + "\\";
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return;
  }
}

TempFolder::~TempFolder() {
  if (made()) RemoveAll(Wide(path_));
}

bool TempFolder::Write(const std::string& name, const std::string& bytes) const {
  HANDLE file = CreateFileA((path_ + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

bool TempFolder::MakeFolder(const std::string& name) const {
  return CreateDirectoryA((path_ + name).c_str(), nullptr) != 0;
}

CurrentFolder::CurrentFolder(const std::string& path) {
  char before[MAX_PATH];
  const DWORD length = GetCurrentDirectoryA(sizeof before, before);
  if (length == 0 || length >= sizeof before) return;
  before_ = before;
  entered_ = SetCurrentDirectoryA(path.c_str()) != 0;
}

CurrentFolder::~CurrentFolder() {
  if (entered_) SetCurrentDirectoryA(before_.c_str());
}

}  // namespace kit
}  // namespace voxira
