// The Win32 file system against real files in a temporary folder: held to
// the table every file system answers alike, and to what only Windows has:
// attributes, letter case, drives, devices, wide names and the error mode.

#include "reader/file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "kit/file_system_contract.h"
#include "kit/temp_folder.h"
#include "reader/existing_file.h"

namespace voxira {
namespace {

// An attribute is what hides an entry here.
class Win32Place : public kit::DiskPlace {
 public:
  Win32Place() : DiskPlace('\\') {}

 protected:
  void Hide(const std::string& path) override {
    EXPECT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN)) << path;
  }
};

}  // namespace

namespace kit {
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, FileSystemContractTest, Win32Place);
}  // namespace kit

namespace {

UINT CurrentErrorMode() {
  const UINT mode = SetErrorMode(0);
  SetErrorMode(mode);
  return mode;
}

// A file-system call of the system and the error mode in force when it was
// made.
struct SystemCall {
  std::string name;
  UINT error_mode;
};

// Where the hooked calls are written while a test listens, else null.
std::vector<SystemCall>* gHeard = nullptr;

void Hear(const char* name) {
  if (gHeard != nullptr) gHeard->push_back(SystemCall{name, CurrentErrorMode()});
}

// Each hook notes the call under |name| and passes it on to the system
// unchanged. The A and W forms are told apart; the two ways of placing the
// file pointer are not.
#define VOXIRA_HOOK(function, name, result, parameters, arguments) \
  result(WINAPI* real_##function) parameters = nullptr;            \
  result WINAPI Hooked##function parameters {                      \
    Hear(name);                                                    \
    return real_##function arguments;                              \
  }

VOXIRA_HOOK(FindFirstFileA, "FindFirstFileA", HANDLE, (LPCSTR a, LPWIN32_FIND_DATAA b), (a, b))
VOXIRA_HOOK(FindFirstFileW, "FindFirstFileW", HANDLE, (LPCWSTR a, LPWIN32_FIND_DATAW b), (a, b))
VOXIRA_HOOK(FindNextFileA, "FindNextFileA", BOOL, (HANDLE a, LPWIN32_FIND_DATAA b), (a, b))
VOXIRA_HOOK(FindNextFileW, "FindNextFileW", BOOL, (HANDLE a, LPWIN32_FIND_DATAW b), (a, b))
VOXIRA_HOOK(FindClose, "FindClose", BOOL, (HANDLE a), (a))
VOXIRA_HOOK(CreateFileA, "CreateFileA", HANDLE,
            (LPCSTR a, DWORD b, DWORD c, LPSECURITY_ATTRIBUTES d, DWORD e, DWORD f, HANDLE g),
            (a, b, c, d, e, f, g))
VOXIRA_HOOK(CreateFileW, "CreateFileW", HANDLE,
            (LPCWSTR a, DWORD b, DWORD c, LPSECURITY_ATTRIBUTES d, DWORD e, DWORD f, HANDLE g),
            (a, b, c, d, e, f, g))
VOXIRA_HOOK(GetFileType, "GetFileType", DWORD, (HANDLE a), (a))
VOXIRA_HOOK(SetFilePointer, "SetFilePointer", DWORD, (HANDLE a, LONG b, PLONG c, DWORD d),
            (a, b, c, d))
VOXIRA_HOOK(SetFilePointerEx, "SetFilePointer", BOOL,
            (HANDLE a, LARGE_INTEGER b, PLARGE_INTEGER c, DWORD d), (a, b, c, d))
VOXIRA_HOOK(ReadFile, "ReadFile", BOOL, (HANDLE a, LPVOID b, DWORD c, LPDWORD d, LPOVERLAPPED e),
            (a, b, c, d, e))
VOXIRA_HOOK(CloseHandle, "CloseHandle", BOOL, (HANDLE a), (a))
#undef VOXIRA_HOOK

// Points this program's import of |function| from KERNEL32 at |hook| and
// gives back where it pointed before; null when the program does not import
// it. The program's own code, the file system among it, calls the system
// through these slots.
void* SwapImport(const char* function, void* hook) {
  BYTE* const base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* dll = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       dll->Name != 0; ++dll) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + dll->Name), "KERNEL32.dll") != 0) continue;
    auto* name = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
    auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
    for (; name->u1.AddressOfData != 0; ++name, ++slot) {
      if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
      const auto* by_name =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), function) != 0) continue;
      DWORD protection = 0;
      VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &protection);
      void* const before = reinterpret_cast<void*>(slot->u1.Function);
      slot->u1.Function = reinterpret_cast<DWORD_PTR>(hook);
      VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection, &protection);
      return before;
    }
  }
  return nullptr;
}

// While it lives, the file-system calls of the system that this program
// makes are written to |*heard|, with the error mode of each.
class SystemCallListener {
 public:
  explicit SystemCallListener(std::vector<SystemCall>* heard) {
    for (const Hook& hook : Hooks()) {
      void* const real = SwapImport(hook.function, hook.hooked);
      if (real != nullptr) *hook.real = real;
    }
    gHeard = heard;
  }
  ~SystemCallListener() {
    gHeard = nullptr;
    for (const Hook& hook : Hooks()) {
      if (*hook.real != nullptr) SwapImport(hook.function, *hook.real);
    }
  }
  SystemCallListener(const SystemCallListener&) = delete;
  SystemCallListener& operator=(const SystemCallListener&) = delete;

 private:
  struct Hook {
    const char* function;
    void* hooked;
    void** real;
  };

  static std::vector<Hook> Hooks() {
#define VOXIRA_HOOK_ENTRY(function)                          \
  Hook {                                                     \
#function, reinterpret_cast < void*>(&Hooked##function), \
        reinterpret_cast < void**>(&real_##function)         \
  }
    return {VOXIRA_HOOK_ENTRY(FindFirstFileA), VOXIRA_HOOK_ENTRY(FindFirstFileW),
            VOXIRA_HOOK_ENTRY(FindNextFileA),  VOXIRA_HOOK_ENTRY(FindNextFileW),
            VOXIRA_HOOK_ENTRY(FindClose),      VOXIRA_HOOK_ENTRY(CreateFileA),
            VOXIRA_HOOK_ENTRY(CreateFileW),    VOXIRA_HOOK_ENTRY(GetFileType),
            VOXIRA_HOOK_ENTRY(SetFilePointer), VOXIRA_HOOK_ENTRY(SetFilePointerEx),
            VOXIRA_HOOK_ENTRY(ReadFile),       VOXIRA_HOOK_ENTRY(CloseHandle)};
#undef VOXIRA_HOOK_ENTRY
  }
};

class FileSystemWin32Test : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.made()); }

  static std::wstring Wide(const std::string& text, UINT code_page) {
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<size_t>(MultiByteToWideChar(code_page, 0, text.data(),
                                                        static_cast<int>(text.size()), &wide[0],
                                                        static_cast<int>(wide.size()))));
    return wide;
  }

  static std::string Utf8(const std::wstring& wide) {
    std::string text(wide.size() * 4, '\0');
    text.resize(static_cast<size_t>(
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &text[0],
                            static_cast<int>(text.size()), nullptr, nullptr)));
    return text;
  }

  std::string Write(const std::string& name, const std::string& bytes, DWORD attributes = 0) {
    const std::string path = folder_ + name;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    if (attributes != 0) {
      EXPECT_TRUE(SetFileAttributesA(path.c_str(), attributes)) << path;
    }
    return path;
  }

  kit::TempFolder temp_;
  const std::string folder_ = temp_.path();
  std::unique_ptr<FileSystem> files_ = FileSystem::Create();
};

TEST_F(FileSystemWin32Test, SearchPatternAsksForAnyEntryInADriveOrFolder) {
  struct Case {
    std::string name;
    std::string want;
  };
  const Case cases[] = {
      {"A:", "A:*.*"},
      {"C:\\Texts\\", "C:\\Texts\\*.*"},
      {"notes.txt", "notes.txt"},
      {"C:/Texts/", "C:/Texts/"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files_->SearchPatternFor(c.name), c.want);
  }
}

TEST_F(FileSystemWin32Test, FindFirstDescribesTheEntryByItsAttributes) {
  Write("plain.txt", "x");
  Write("read-only.txt", "x", FILE_ATTRIBUTE_READONLY);
  Write("hidden.txt", "x", FILE_ATTRIBUTE_HIDDEN);
  Write("system.txt", "x", FILE_ATTRIBUTE_SYSTEM);
  ASSERT_TRUE(CreateDirectoryA((folder_ + "folder").c_str(), nullptr));
  struct Case {
    const char* name;
    bool directory, hidden, system;
  };
  const Case cases[] = {
      {"plain.txt", false, false, false}, {"read-only.txt", false, false, false},
      {"hidden.txt", false, true, false}, {"system.txt", false, false, true},
      {"folder", true, false, false},     {"PLAIN.TXT", false, false, false},
      {"pl?in.*", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FoundEntry entry;
    entry.directory = entry.hidden = entry.system = true;
    std::unique_ptr<DirectorySearch> search = files_->FindFirst(folder_ + c.name, &entry);
    ASSERT_TRUE(search);
    EXPECT_EQ(entry.directory, c.directory);
    EXPECT_EQ(entry.hidden, c.hidden);
    EXPECT_EQ(entry.system, c.system);
    EXPECT_FALSE(search->Next(&entry));
  }
}

TEST_F(FileSystemWin32Test, FileTestKnowsAttributesLetterCaseAndDrives) {
  Write("plain.txt", "x");
  Write("read-only.txt", "x", FILE_ATTRIBUTE_READONLY);
  Write("hidden.txt", "x", FILE_ATTRIBUTE_HIDDEN);
  Write("system.txt", "x", FILE_ATTRIBUTE_SYSTEM);
  // Relative names are resolved against the current directory.
  kit::CurrentFolder inside(folder_);
  ASSERT_TRUE(inside.entered());
  struct Case {
    std::string name;
    bool matches;
  };
  const Case cases[] = {
      {folder_ + "plain.txt", true},
      {"PLAIN.TXT", true},  // Windows names ignore case
      {"read-only.txt", true},
      {"hidden.txt", false},
      {"system.txt", false},
      {"hid*", false},               // only a hidden file matches
      {"sys*", false},               // only a system file matches
      {folder_.substr(0, 2), true},  // the current directory of this drive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    EXPECT_EQ(MatchesExistingFile(c.name, *files_), c.matches);
  }
}

TEST_F(FileSystemWin32Test, AnOpenFileCannotBeOpenedAgain) {
  const std::string path = Write("story.txt", "Once.");
  {
    std::unique_ptr<OpenFile> file = files_->OpenForReading(path);
    ASSERT_TRUE(file);
    HANDLE again = CreateFileA(path.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(again, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    if (again != INVALID_HANDLE_VALUE) CloseHandle(again);
  }
  std::unique_ptr<OpenFile> reopened = files_->OpenForReading(path);
  EXPECT_TRUE(reopened) << "closed when it was destroyed";
}

TEST_F(FileSystemWin32Test, ADeviceDoesNotOpen) {
  EXPECT_FALSE(files_->OpenForReading("NUL"));
  EXPECT_FALSE(files_->OpenForReading("CON"));
}

// A name beyond the ANSI code page, carried as UTF-8, is found and opened
// through the wide calls, with the same rules as an ANSI name.
TEST_F(FileSystemWin32Test, Utf8NamesGoThroughTheWideCalls) {
  const std::wstring name = L"\u041f\u0440\u0438\u0432\u0435\u0442.txt";  // Привет.txt
  HANDLE file = CreateFileW((Wide(folder_, CP_ACP) + name).c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, "Hi.", 3, &written, nullptr);
  CloseHandle(file);
  ASSERT_TRUE(CreateDirectoryW((Wide(folder_, CP_ACP) + L"\u4f60\u597d").c_str(), nullptr));
  Write("plain.txt", "x");

  files_->UseUtf8Names();
  const std::string folder = Utf8(Wide(folder_, CP_ACP));
  struct Case {
    std::string name;
    bool matches;
  };
  const Case cases[] = {
      {folder + "Привет.txt", true}, {folder + "ПРИВЕТ.TXT", true},  // Windows names ignore case
      {folder + "Прив*.txt", true},  {folder + "Приве?.txt", true},
      {folder + "plain.txt", true},                                 // ASCII names work either way
      {folder + "Пока.txt", false},  {folder + "你好", false},      // a folder
      {folder + "你好\\", false},    {folder + "\xD0.txt", false},  // no UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MatchesExistingFile(c.name, *files_), c.matches);
  }
  std::unique_ptr<OpenFile> opened = files_->OpenForReading(folder + "Привет.txt");
  ASSERT_TRUE(opened);
  char buffer[16];
  EXPECT_EQ(opened->Read(buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "Hi.");
  EXPECT_FALSE(files_->OpenForReading(folder + "你好"));
  EXPECT_FALSE(files_->OpenForReading(folder + "\xD0.txt"));

  // Names are cut in UTF-16 units, as the wide calls count them; ANSI names
  // in bytes.
  EXPECT_EQ(files_->TruncateName("Привет.txt", 6), "Привет");
  EXPECT_EQ(FileSystem::Create()->TruncateName("Caf\xE9.txt", 4), "Caf\xE9");
}

// The file system runs each call of the system with error boxes off, for
// ANSI names through the A calls and for UTF-8 names through the W calls,
// and gives the caller back its own error mode after every call.
TEST_F(FileSystemWin32Test, EveryCallRunsWithoutErrorBoxesAndLeavesTheErrorModeAsItFoundIt) {
  Write("story.txt", "Once upon a time.");
  const std::wstring wide_folder = Wide(folder_, CP_ACP);
  HANDLE made = CreateFileW((wide_folder + L"\u0421\u043a\u0430\u0437\u043a\u0430.txt").c_str(),
                            GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);  // Сказка.txt
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(made, "Once.", 5, &written, nullptr);
  CloseHandle(made);

  struct Pass {
    bool utf8_names;
    std::string folder, file;
    int64_t size;
    std::set<std::string> calls;
  };
  const Pass passes[] = {
      {false,
       folder_,
       "story.txt",
       17,
       {"CloseHandle", "CreateFileA", "FindClose", "FindFirstFileA", "FindNextFileA", "GetFileType",
        "ReadFile", "SetFilePointer"}},
      {true,
       Utf8(wide_folder),
       "Сказка.txt",
       5,
       {"CloseHandle", "CreateFileW", "FindClose", "FindFirstFileW", "FindNextFileW", "GetFileType",
        "ReadFile", "SetFilePointer"}},
  };
  for (const Pass& pass : passes) {
    SCOPED_TRACE(pass.utf8_names ? "UTF-8 names" : "ANSI names");
    std::unique_ptr<FileSystem> files = FileSystem::Create();
    if (pass.utf8_names) files->UseUtf8Names();
    const UINT outer = CurrentErrorMode();
    SetErrorMode(SEM_NOGPFAULTERRORBOX);
    const UINT mode = CurrentErrorMode();
    std::vector<SystemCall> heard;
    {
      SystemCallListener listener(&heard);
      {
        FoundEntry entry;
        std::unique_ptr<DirectorySearch> search = files->FindFirst(pass.folder + "*", &entry);
        EXPECT_EQ(CurrentErrorMode(), mode) << "FindFirst";
        ASSERT_TRUE(search);
        while (search->Next(&entry)) {
        }
        EXPECT_EQ(CurrentErrorMode(), mode) << "Next";
        files->KeepUntilShutdown(std::move(search));
        EXPECT_FALSE(files->FindFirst("Q:\\nothing\\*.*", &entry));
        EXPECT_EQ(CurrentErrorMode(), mode) << "FindFirst on a missing drive";
      }
      {
        std::unique_ptr<OpenFile> file = files->OpenForReading(pass.folder + pass.file);
        EXPECT_EQ(CurrentErrorMode(), mode) << "OpenForReading";
        ASSERT_TRUE(file);
        char buffer[64];
        EXPECT_EQ(file->Read(buffer, sizeof buffer), pass.size);
        EXPECT_EQ(CurrentErrorMode(), mode) << "Read";
        EXPECT_FALSE(files->OpenForReading("NUL"));
        EXPECT_EQ(CurrentErrorMode(), mode) << "OpenForReading of a device";
      }
      EXPECT_EQ(CurrentErrorMode(), mode) << "closing";
      files.reset();
      EXPECT_EQ(CurrentErrorMode(), mode) << "shut-down";
    }
    SetErrorMode(outer);

    // During each call of the system exactly the two quiet flags were set:
    // SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, not the caller's mode.
    // Each of the calls named was heard: when the file system moves to
    // other calls, this fails until those are hooked too.
    std::set<std::string> calls;
    for (const SystemCall& call : heard) {
      SCOPED_TRACE(call.name);
      EXPECT_EQ(call.error_mode, 0x8001u);
      calls.insert(call.name);
    }
    EXPECT_EQ(calls, pass.calls);
  }
}

}  // namespace
}  // namespace voxira
