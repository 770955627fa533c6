#ifndef VOXIRA_SRC_READER_EXISTING_FILE_H_
#define VOXIRA_SRC_READER_EXISTING_FILE_H_

// The file test: whether a text names an existing plain file, which the
// program then reads aloud.

#include <string>

#include "reader/file_system.h"

namespace voxira {

// True when a directory search for (the first 256 bytes of) |text| yields an
// entry that is a plain file: no folder, hidden or system entry. On a true
// answer the search is left open until shut-down.
bool MatchesExistingFile(const std::string& text, FileSystem& files);

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_EXISTING_FILE_H_
