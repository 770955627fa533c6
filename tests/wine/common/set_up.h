#ifndef VOXIRA_TESTS_WINE_COMMON_SET_UP_H_
#define VOXIRA_TESTS_WINE_COMMON_SET_UP_H_

// Small pieces that the Wine tests and their COM servers share: the clock
// their logs are stamped with, settings from the environment, the servers'
// logs, and the set-up of a suite (its own folder, paths of the build tree,
// registry values).

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace voxira_wine {

// Microseconds on the performance counter, which the tests and the servers
// they start share, so their stamps can be compared.
inline long long Microseconds() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return now.QuadPart / frequency.QuadPart * 1000000 +
         now.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart;
}

// An environment variable's value, empty when it is unset or too long.
inline std::string Setting(const char* name) {
  char value[1024];
  const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

// Appends "<microseconds> <line>" and a line end to the file that the
// environment variable |variable| names; nothing when it is unset. The file
// is opened for every line, so that nothing is lost when the process ends or
// is killed.
inline void AppendLogLine(const char* variable, const std::string& line) {
  const std::string path = Setting(variable);
  if (path.empty()) return;
  const std::string text = std::to_string(Microseconds()) + " " + line + "\n";
  HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

inline std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// A path of the build tree (a Unix path) as Wine sees it: on drive Z:.
inline std::string FromUnixPath(const char* path) {
  std::string windows = std::string("Z:") + path;
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}

// A suite that cannot be set up ends at once, with exit code 2.
inline void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "set-up failed: %s (error %lu)\n", what, GetLastError());
    std::exit(2);
  }
}

// A fresh folder of the suite's own in the temporary folder, "<name> <n>\",
// whatever earlier runs left behind.
inline std::string MakeFreshFolder(const std::string& name) {
  char temp[MAX_PATH];
  Check(GetTempPathA(sizeof temp, temp) > 0, "GetTempPathA");
  for (int n = 1;; ++n) {
    const std::string folder = std::string(temp) + name + " " + std::to_string(n) + "\\";
    if (CreateDirectoryA(folder.c_str(), nullptr)) return folder;
    Check(GetLastError() == ERROR_ALREADY_EXISTS && n < 1000, "CreateDirectoryA");
  }
}

// Sets a string value under HKEY_LOCAL_MACHINE; a null |name| sets the key's
// default value.
inline void SetMachineValue(const std::wstring& key, const wchar_t* name,
                            const std::wstring& value) {
  HKEY handle;
  Check(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &handle, nullptr) == ERROR_SUCCESS,
        "RegCreateKeyExW");
  Check(RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS,
        "RegSetValueExW");
  RegCloseKey(handle);
}

// A fresh folder of the suite's own (see MakeFreshFolder) with a copy of the
// program |program|, a path of the build tree, in it as VOXIRA.EXE.
inline std::string SetUpProgramFolder(const std::string& name, const char* program) {
  const std::string folder = MakeFreshFolder(name);
  Check(CopyFileA(FromUnixPath(program).c_str(), (folder + "VOXIRA.EXE").c_str(), FALSE) != 0,
        "CopyFileA VOXIRA.EXE");
  return folder;
}

// Registers the in-process COM server |path| (a Windows path) for the class
// |clsid|, "{...}", with the threading model |threading_model|.
inline void RegisterInprocServer(const wchar_t* clsid, const std::string& path,
                                 const wchar_t* threading_model) {
  const std::wstring server =
      std::wstring(L"Software\\Classes\\CLSID\\") + clsid + L"\\InprocServer32";
  SetMachineValue(server, nullptr, Wide(path));
  SetMachineValue(server, L"ThreadingModel", threading_model);
}

}  // namespace voxira_wine

#endif  // VOXIRA_TESTS_WINE_COMMON_SET_UP_H_
