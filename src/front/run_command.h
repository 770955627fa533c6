#ifndef VOXIRA_SRC_FRONT_RUN_COMMAND_H_
#define VOXIRA_SRC_FRONT_RUN_COMMAND_H_

// The program's main routine, RunCommand, and the pieces of its decisions:
// the clock's phrases, the quote stripping and the reading of a named file.

#include <cstdint>
#include <string>

#include "common/system_services.h"
#include "front/command_tail.h"
#include "front/platform.h"
#include "reader/file_decoder.h"
#include "speech/speak_text.h"

namespace voxira {

// What is spoken for an empty tail.
constexpr char kGreeting[] = "Hello? Is this thing on? Can you hear me?\r\n";

// The local date as MM-DD-YYYY.
std::string CurrentDateText(SystemServices& services);

// The local time as HH:MM:SS on the 24-hour clock.
std::string CurrentTimeText(SystemServices& services);

// |text| without the double quotes at its start and then those at its end.
std::string StripQuotes(const std::string& text);

// The system's ANSI code page, as the file reader takes it.
AnsiCharacters AnsiCharactersOf(SystemServices& services);

// Reads the file |name| aloud as RunCommand does for a tail that names an
// existing file: ReadFileAloud with the system's upper-casing and code page,
// every chunk spoken by SpeakText with |speech|.
void SpeakFile(const std::string& name, Platform& platform, SpeechState& speech);

// The program's main routine: shows the about box for a usage request,
// otherwise probes the speech engine and speaks a keyword phrase, reads the
// named file aloud, or speaks the tail itself (the greeting when it is
// empty). |speech| is the run's, fresh at its start. The tail's texts are
// spoken in the tail's encoding, the program's own ones (phrases, greeting)
// are ASCII. Always returns 0.
int32_t RunCommand(const CommandTail& command_tail, Platform& platform, SpeechState& speech);

}  // namespace voxira

#endif  // VOXIRA_SRC_FRONT_RUN_COMMAND_H_
