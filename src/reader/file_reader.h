#ifndef VOXIRA_SRC_READER_FILE_READER_H_
#define VOXIRA_SRC_READER_FILE_READER_H_

#include <string>

#include "front/platform.h"
#include "reader/char_classes.h"
#include "reader/file_system.h"

namespace voxira {

// True when a directory search for (the first 256 bytes of) |text| yields an
// entry that is a plain file: no folder, hidden or system entry. On a true
// answer the search is left open until shut-down.
bool MatchesExistingFile(const std::string& text, FileSystem& files);

// Reads the file |name| (its first 255 bytes) aloud, chunk by chunk, and
// returns when it has been read to its end or cannot be opened; a name with
// '*' or '?' is not opened at all. What is left after the last cut is spoken
// too, unless it is only spaces, tabs, CRs and LFs.
void ReadFileAloud(const std::string& name, Platform& platform);

// The byte classes of the sentence splitter with the desktop's upper-casing.
CharClasses ClassesFor(Desktop& desktop);

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_FILE_READER_H_
