#ifndef VOXIRA_TESTS_ORACLE_ABOUT_TEXT_H_
#define VOXIRA_TESTS_ORACLE_ABOUT_TEXT_H_

// The usage and about message as the user reads it, written out here once
// so that the tests of the message, of the command dispatch and of the
// Windows program compare against the text itself and not against the code
// that builds it.

namespace voxira {
namespace oracle {

inline constexpr char kAboutText[] =
    "VOXIRA version 20070605\r\n"
    "\r\n"
    "This is a simple tool to access the Microsoft speech engine from a command\r\n"
    "line, batch file or from the scheduler. This program accepts three different\r\n"
    "types of input on the command line and performs different actions based on\r\n"
    "that input.\r\n"
    "\r\n"
    "Command line syntax.\r\n"
    "VOXIRA <command> | <filename> | <literal text>\r\n"
    "\r\n"
    " COMMAND = The word DATE or the word TIME alone or combined with a\r\n"
    "        space will speak the current date and time based on the system clock.\r\n"
    "\r\n"
    " FILENAME = If a fully qualified file name is passed and the file exists, this\r\n"
    "        program will try to read all of the text out of the file.\r\n"
    "\r\n"
    " Everything else will be spoken as normal text.";

}  // namespace oracle
}  // namespace voxira

#endif  // VOXIRA_TESTS_ORACLE_ABOUT_TEXT_H_
