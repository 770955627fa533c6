#ifndef VOXIRA_TESTS_WINE_VOICE_TEST_VOICE_H_
#define VOXIRA_TESTS_WINE_VOICE_TEST_VOICE_H_

// What the end-to-end tests and the test voice agree on. The test voice is an
// in-process COM server that the tests register under the speech engine's
// ProgID; it is configured by environment variables that VOXIRA.EXE inherits
// from the test (the program itself reads none).

// {6A1F0C3E-52B7-4E0D-9C84-7F2B5D19A3E6}
#define TEST_VOICE_CLSID_STRING L"{6A1F0C3E-52B7-4E0D-9C84-7F2B5D19A3E6}"

// The log file that every event is appended to, one line each:
//   <microseconds> <event> <voice number> <fields...>
// with the events
//   create, release                   a voice object comes and goes
//   lookup name=<NAME> names=<n> lcid=<hex> iid_null=<0|1> found=<0|1>
//   invoke member=<NAME> flags=<n> lcid=<hex> iid_null=<0|1> args=<n>
//          named=<n> result=<none|VT> excepinfo=<0|1> argerr=<0|1>
//          arg0=<value> arg1=<value> ...
//   answer done=<0|1>                 what WaitUntilDone answered
//   reopen refused=<0|1> error=<n>    Speak's attempt to open TEST_VOICE_REOPEN
// An argument value is R8:<number>, BSTR:<length>:<text> (text escaped:
// printable ASCII as it is, backslash doubled, other units as \uXXXX; always
// the last field) or VT:<type>.
#define TEST_VOICE_LOG_VARIABLE "TEST_VOICE_LOG"

// Milliseconds the voice stays busy after each Speak call (default 0).
#define TEST_VOICE_BUSY_VARIABLE "TEST_VOICE_BUSY_MS"

// A file that Speak tries to open for reading, sharing everything, to find out
// whether another open of it is refused while VOXIRA reads it.
#define TEST_VOICE_REOPEN_VARIABLE "TEST_VOICE_REOPEN"

// "WAITUNTILDONE" makes the lookup of that member fail.
#define TEST_VOICE_MISSING_VARIABLE "TEST_VOICE_MISSING"

#endif  // VOXIRA_TESTS_WINE_VOICE_TEST_VOICE_H_
