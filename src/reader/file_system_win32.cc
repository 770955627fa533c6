// The Windows file system. Every call runs with the system's error boxes
// turned off (QuietErrorMode), so that a drive with no disk in it or a
// network name that has gone makes the call fail instead of asking the user.

#include <windows.h>

#include "reader/file_system.h"
#include "reader/handles_win32.h"

namespace voxira {

namespace {

// A name that cannot be handed to the system as it stands: the C string would
// end at the first NUL byte and name something else.
bool HasNulByte(const std::string& name) { return name.find('\0') != std::string::npos; }

FoundEntry Describe(const WIN32_FIND_DATAA& found) {
  FoundEntry entry;
  entry.directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry.hidden = (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
  entry.system = (found.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) != 0;
  return entry;
}

class Win32Search : public DirectorySearch {
 public:
  explicit Win32Search(UniqueFindHandle handle) : handle_(std::move(handle)) {}

  bool Next(FoundEntry* entry) override {
    WIN32_FIND_DATAA found;
    QuietErrorMode quiet;
    if (!FindNextFileA(handle_.get(), &found)) return false;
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
  std::string SearchPatternFor(const std::string& name) const override {
    // A drive ("A:") or folder ("C:\Texts\") asks for any entry inside it.
    if (!name.empty() && (name.back() == ':' || name.back() == '\\')) return name + "*.*";
    return name;
  }

  std::unique_ptr<DirectorySearch> FindFirst(const std::string& pattern,
                                             FoundEntry* first) override {
    if (HasNulByte(pattern)) return nullptr;
    WIN32_FIND_DATAA found;
    UniqueFindHandle handle;
    {
      QuietErrorMode quiet;
      handle = UniqueFindHandle(FindFirstFileA(pattern.c_str(), &found));
    }
    if (!handle.valid()) return nullptr;
    *first = Describe(found);
    return std::unique_ptr<DirectorySearch>(new Win32Search(std::move(handle)));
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
    {
      QuietErrorMode quiet;
      handle = UniqueFileHandle(CreateFileA(name.c_str(), GENERIC_READ, 0, &inheritable,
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
  // The search of a file test that answered true, closed at shut-down.
  std::unique_ptr<DirectorySearch> kept_;
};

}  // namespace

std::unique_ptr<FileSystem> FileSystem::Create() {
  return std::unique_ptr<FileSystem>(new Win32FileSystem());
}

}  // namespace voxira
