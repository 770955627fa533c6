#ifndef VOXIRA_TESTS_WINE_E2E_E2E_SUPPORT_H_
#define VOXIRA_TESTS_WINE_E2E_E2E_SUPPORT_H_

// Runs VOXIRA.EXE as a child process under Wine, closes the message boxes it
// shows (remembering their titles and texts), switches the voice class that
// the ProgID "SAPI.SpVoice.1" names, and reads the test voice's log.

#include <map>
#include <string>
#include <vector>

#include "common/boxes.h"

namespace voxira_e2e {

// Where the program and the test voice are, as Windows paths.
std::string ProgramPath();  // a copy of VOXIRA.EXE in a folder whose name has spaces
std::string WorkFolder();   // that folder, with a trailing backslash
std::string TestVoicePath();

// Copies VOXIRA.EXE into a fresh work folder and remembers the voice class
// Wine registered, so that RegisterVoice(kWineVoice) can bring it back.
void SetUpSuite();
void TearDownSuite();

enum class VoiceClass {
  kTestVoice,      // the tests' own voice (tests/wine/voice)
  kWineVoice,      // Wine's SAPI voice (Wine 8's name lookups fail)
  kUnregistered,   // no "SAPI.SpVoice.1" at all: CLSIDFromProgID fails
  kMissingServer,  // the ProgID names a class that is not there: CoCreateInstance fails
};
void RegisterVoice(VoiceClass voice_class);

// How the test voice behaves in the next run.
struct VoiceSettings {
  int busy_ms = 0;
  std::string reopen;   // a file that Speak tries to open again
  std::string missing;  // a member whose lookup fails
};

using voxira_wine::Box;

struct ProgramRun {
  bool finished = false;  // false: killed at the deadline
  unsigned long exit_code = 0;
  double seconds = 0;
  std::vector<Box> boxes;
};

// Starts the program with exactly |command_line| (as GetCommandLineA will
// return it), with |application| as the file to run when it is not empty,
// closes every box it shows by pressing OK, and waits for it to end.
ProgramRun RunProgram(const std::string& command_line,
                      const VoiceSettings& settings = VoiceSettings(),
                      const std::string& application = std::string());

// Runs the program as RunProgram does, with the UTF-16 command line of the
// quoted program path followed by |separator_and_tail|, which need not fit
// the ANSI code page.
ProgramRun RunProgramWide(const std::wstring& separator_and_tail,
                          const VoiceSettings& settings = VoiceSettings());

// The quoted program path followed by |separator_and_tail|.
std::string QuotedCommand(const std::string& separator_and_tail);

// One line of the test voice's log.
struct Event {
  long long microseconds = 0;
  std::string kind;  // create, release, lookup, invoke, answer, reopen
  int voice = 0;
  std::map<std::string, std::string> fields;
  std::string Field(const std::string& name) const;
};

// The events the test voice logged during the last run.
std::vector<Event> VoiceLog();

// The events of |kind| in |log|.
std::vector<Event> OfKind(const std::vector<Event>& log, const std::string& kind);

// The log's rendering of a text: the ANSI bytes converted to UTF-16 as the
// system does, "BSTR:<length>:<escaped text>".
std::string BstrOf(const std::string& ansi);

// The log's rendering of the UTF-16 text |wide|.
std::string BstrOfWide(const std::wstring& wide);

// The texts handed to Speak, in the log's rendering, in order.
std::vector<std::string> SpokenTexts(const std::vector<Event>& log);

}  // namespace voxira_e2e

#endif  // VOXIRA_TESTS_WINE_E2E_E2E_SUPPORT_H_
