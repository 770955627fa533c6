#ifndef VOXIRA_SRC_READER_LINUX_FILE_SYSTEM_H_
#define VOXIRA_SRC_READER_LINUX_FILE_SYSTEM_H_

// The reader's file system on Linux, over the POSIX calls.

#include <memory>

#include "reader/file_system.h"

namespace voxira {

// The Linux file system; FileSystem::Create() returns one on Linux.
std::unique_ptr<FileSystem> MakeLinuxFileSystem();

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_LINUX_FILE_SYSTEM_H_
