#ifndef VOXIRA_SRC_READER_WIN32_FILE_SYSTEM_H_
#define VOXIRA_SRC_READER_WIN32_FILE_SYSTEM_H_

// The reader's file system on Windows, over the Win32 calls.

#include <memory>

#include "reader/file_system.h"

namespace voxira {

// The Windows file system; FileSystem::Create() returns one on Windows.
std::unique_ptr<FileSystem> MakeWin32FileSystem();

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_WIN32_FILE_SYSTEM_H_
