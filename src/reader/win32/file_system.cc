// The Windows file system. Every call runs with the system's error boxes
// turned off (QuietErrorMode), so that a drive with no disk in it or a
// network name that has gone makes the call fail instead of asking the user.

#include "reader/win32/file_system.h"

#include <windows.h>

#include <climits>
#include <string>
#include <vector>

#include "common/utf8.h"
#include "reader/win32/handles.h"

namespace voxira {

namespace {

// A name that cannot be handed to the system as it stands: the C string would
// end at the first NUL byte and name something else.
bool HasNulByte(const std::string& name) { return name.find('\0') != std::string::npos; }

// |name|, UTF-8, as a wide string ending in a NUL for the system's W calls;
// false when it is no well-formed UTF-8. (A vector rather than std::wstring,
// whose library code would make the program a quarter larger.)
bool WideFromUtf8(const std::string& name, std::vector<wchar_t>* wide) {
  wide->assign(1, L'\0');
  if (name.empty()) return true;
  if (name.size() > static_cast<size_t>(INT_MAX)) return false;
  const int bytes = static_cast<int>(name.size());
  const int units =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), bytes, nullptr, 0);
  if (units <= 0) return false;
  wide->assign(static_cast<size_t>(units) + 1, L'\0');
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), bytes, wide->data(),
                             units) == units;
}

template <typename FindData>
FoundEntry Describe(const FindData& found) {
  FoundEntry entry;
  entry.directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry.hidden = (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
  entry.system = (found.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) != 0;
  return entry;
}

// The A calls for names in the ANSI code page, the W calls for UTF-8 names.
struct AnsiCalls {
  using FindData = WIN32_FIND_DATAA;
  static BOOL FindNext(HANDLE search, FindData* found) { return FindNextFileA(search, found); }
};
struct WideCalls {
  using FindData = WIN32_FIND_DATAW;
  static BOOL FindNext(HANDLE search, FindData* found) { return FindNextFileW(search, found); }
};

template <typename Calls>
class Win32Search : public DirectorySearch {
 public:
  explicit Win32Search(UniqueFindHandle handle) : handle_(std::move(handle)) {}

  bool Next(FoundEntry* entry) override {
    typename Calls::FindData found;
    QuietErrorMode quiet;
    if (!Calls::FindNext(handle_.get(), &found)) return false;
    *entry = Describe(found);
    return true;
  }

 private:
  UniqueFindHandle handle_;
};

class Win32File : public OpenFile {
 public:
  explicit Win32File(UniqueFileHandle handle) : handle_(std::move(handle)) {}

  int64_t Read(char* buffer, size_t size) override {
    QuietErrorMode quiet;
    // Every read is placed explicitly, counted from the start of the file,
    // right after the bytes read before: the file is read front to back.
    LONG high = static_cast<LONG>(offset_ >> 32);
    SetLastError(NO_ERROR);
    if (SetFilePointer(handle_.get(), static_cast<LONG>(offset_ & 0xFFFFFFFF), &high, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR) {
      return -1;
    }
    const DWORD wanted = size < 0x10000000 ? static_cast<DWORD>(size) : 0x10000000;
    DWORD got = 0;
    if (!ReadFile(handle_.get(), buffer, wanted, &got, nullptr)) return -1;
    offset_ += got;
    return got;
  }

 private:
  UniqueFileHandle handle_;
  uint64_t offset_ = 0;
};

class Win32FileSystem : public FileSystem {
 public:
  void UseUtf8Names() override { utf8_names_ = true; }

  std::string TruncateName(const std::string& name, size_t length) const override {
    // The W calls count a name in UTF-16 units, as the A calls count bytes of
    // a single-byte code page: a name of so many characters is cut alike.
    if (utf8_names_) return std::string(Utf8PrefixWithinUtf16Units(name, length));
    return name.substr(0, length);
  }

  std::string SearchPatternFor(const std::string& name) const override {
    // A drive ("A:") or folder ("C:\Texts\") asks for any entry inside it.
    if (!name.empty() && (name.back() == ':' || name.back() == '\\')) return name + "*.*";
    return name;
  }

  std::unique_ptr<DirectorySearch> FindFirst(const std::string& pattern,
                                             FoundEntry* first) override {
    if (HasNulByte(pattern)) return nullptr;
    if (!utf8_names_) {
      WIN32_FIND_DATAA found;
      UniqueFindHandle handle;
      {
        QuietErrorMode quiet;
        handle = UniqueFindHandle(FindFirstFileA(pattern.c_str(), &found));
      }
      if (!handle.valid()) return nullptr;
      *first = Describe(found);
      return std::unique_ptr<DirectorySearch>(new Win32Search<AnsiCalls>(std::move(handle)));
    }
    std::vector<wchar_t> wide;
    if (!WideFromUtf8(pattern, &wide)) return nullptr;
    WIN32_FIND_DATAW found;
    UniqueFindHandle handle;
    {
      QuietErrorMode quiet;
      handle = UniqueFindHandle(FindFirstFileW(wide.data(), &found));
    }
    if (!handle.valid()) return nullptr;
    *first = Describe(found);
    return std::unique_ptr<DirectorySearch>(new Win32Search<WideCalls>(std::move(handle)));
  }

  void KeepUntilShutdown(std::unique_ptr<DirectorySearch> search) override {
    kept_ = std::move(search);
  }

  std::unique_ptr<OpenFile> OpenForReading(const std::string& name) override {
    if (HasNulByte(name)) return nullptr;
    // Unshared: no other program can open the file while it is being read.
    // The handle is inheritable; the program starts no processes, so that
    // makes no difference in practice.
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    UniqueFileHandle handle;
    if (!utf8_names_) {
      QuietErrorMode quiet;
      handle = UniqueFileHandle(CreateFileA(name.c_str(), GENERIC_READ, 0, &inheritable,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    } else {
      std::vector<wchar_t> wide;
      if (!WideFromUtf8(name, &wide)) return nullptr;
      QuietErrorMode quiet;
      handle = UniqueFileHandle(CreateFileW(wide.data(), GENERIC_READ, 0, &inheritable,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    if (!handle.valid()) return nullptr;
    {
      // Only disk files are read; a device or a pipe could block for ever.
      QuietErrorMode quiet;
      if (GetFileType(handle.get()) != FILE_TYPE_DISK) return nullptr;
    }
    return std::unique_ptr<OpenFile>(new Win32File(std::move(handle)));
  }

 private:
  bool utf8_names_ = false;
  // The search of a file test that answered true, closed at shut-down.
  std::unique_ptr<DirectorySearch> kept_;
};

}  // namespace

std::unique_ptr<FileSystem> MakeWin32FileSystem() {
  return std::unique_ptr<FileSystem>(new Win32FileSystem());
}

std::unique_ptr<FileSystem> FileSystem::Create() { return MakeWin32FileSystem(); }

}  // namespace voxira
