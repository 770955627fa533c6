// The usage and about message: its text, its title and the box that shows it.

#include "front/about_box.h"

#include "common/program_name.h"

namespace voxira {

// Matches the two spellings of a usage request and builds the message that answers them, holding
// no state between calls. The match is on the whole text, so "/? " with a trailing space is not a
// request.
bool IsUsageRequest(const std::string& text) { return text == "?" || text == "/?"; }

std::string AboutText() {
  const std::string lines[] = {
      std::string(kProgramName) + " version " + std::to_string(kVersionNumber),
      "",
      "This is a simple tool to access the Microsoft speech engine from a command",
      "line, batch file or from the scheduler. This program accepts three different",
      "types of input on the command line and performs different actions based on",
      "that input.",
      "",
      "Command line syntax.",
      std::string(kProgramName) + " <command> | <filename> | <literal text>",
      "",
      " COMMAND = The word DATE or the word TIME alone or combined with a",
      "        space will speak the current date and time based on the system clock.",
      "",
      " FILENAME = If a fully qualified file name is passed and the file exists, this",
      "        program will try to read all of the text out of the file.",
      "",
      " Everything else will be spoken as normal text.",
  };
  std::string text = lines[0];
  // The bound comes from the array, so a line added above is picked up here; the separator goes
  // before each later line, giving 16 for 17 lines.
  for (size_t i = 1; i < sizeof(lines) / sizeof(lines[0]); ++i) {
    text += "\r\n";
    text += lines[i];
  }
  return text;
}

std::string AboutTitle() { return std::string("About ") + kProgramName; }

void ShowAboutBox(SystemServices& services) {
  // The kind picks the output: on Linux kAbout goes to stdout without the title, and CR LF becomes
  // LF there.
  services.ShowMessageBox(AboutText(), AboutTitle(), MessageKind::kAbout);
}

}  // namespace voxira
