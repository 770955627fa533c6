#ifndef VOXIRA_SRC_READER_FILE_READER_H_
#define VOXIRA_SRC_READER_FILE_READER_H_

// Reading a text file aloud, chunk by chunk, for a tail that names it.

#include <functional>
#include <string>
#include <string_view>

#include "common/text.h"
#include "reader/char_classes.h"
#include "reader/file_decoder.h"
#include "reader/file_system.h"

namespace voxira {

// Upper-cases a text in place, as the system does: the vowel test's
// upper-casing. Its length stays the same and a to z become A to Z.
using UpperCaseFunction = std::function<void(std::string*)>;

// Speaks one chunk of the file, whose bytes are to be read as |encoding|
// says, and returns when it has been spoken. The chunk's bytes belong to the
// reader and stay valid only until it returns.
using SpeakChunkFunction = std::function<void(std::string_view chunk, TextEncoding encoding)>;

// Reads the file |name| (its first 255 bytes) aloud, chunk by chunk, and
// returns when it has been read to its end or cannot be opened; a name with
// '*' or '?' is not opened at all. What is left after the last cut is spoken
// too, unless it is only spaces, tabs, CRs and LFs. How the file's bytes are
// read is decided once, from its start (FileDecoder), with |ansi| for the
// ANSI code page; every chunk is handed over with that decision.
void ReadFileAloud(const std::string& name, FileSystem& files, const UpperCaseFunction& upper_case,
                   const AnsiCharacters& ansi, const SpeakChunkFunction& speak_chunk);

// The byte classes of the sentence splitter with the given upper-casing.
CharClasses ClassesFor(const UpperCaseFunction& upper_case);

}  // namespace voxira

#endif  // VOXIRA_SRC_READER_FILE_READER_H_
