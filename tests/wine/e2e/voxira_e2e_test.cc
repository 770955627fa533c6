// End-to-end tests of VOXIRA.EXE under Wine: the real program, real message
// boxes on a virtual display, and a voice class of the tests' own in place of
// the speech engine.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/utf16_file.h"
#include "e2e_support.h"
#include "oracle/about_text.h"
#include "oracle/literal_decoder.h"

namespace voxira_e2e {
namespace {

// The suite's set-up hangs on the whole test program and not on a fixture, because the plain TEST
// cases below, which have no fixture, need the work folder and the program copy too.
class SuiteEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { SetUpSuite(); }
  void TearDown() override { TearDownSuite(); }
};
// The variable exists only for its initializer: the environment has to be registered before
// RUN_ALL_TESTS starts. googletest takes ownership of the object, so nothing here may delete it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SuiteEnvironment);

constexpr char kErrorTitle[] = "VOXIRA ERROR";
// The two error texts belong together: this one is expected in the first box and kNoEngine in the
// second. Titles and texts are compared whole, so a change of wording in the program has to be
// repeated here.
constexpr char kEngineFailed[] = "Speech engine failed to initialize!";
constexpr char kNoEngine[] = "Error: no compatible speech engine found.";
// The line end is part of what is spoken, and the comparison with the voice's log includes it.
constexpr char kGreeting[] = "Hello? Is this thing on? Can you hear me?\r\n";
// Held as a DWORD so that std::to_string gives the decimal form in which the voice's log reports
// the error of a refused open.
constexpr DWORD kSharingViolation = ERROR_SHARING_VIOLATION;

// The voice registration outlives a run, and the EngineTest cases leave other classes registered.
// Each test of this fixture therefore registers the test voice again and does not depend on the
// order in which tests run.
class VoxiraTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterVoice(VoiceClass::kTestVoice); }
};

// Uses EXPECT and not ASSERT, so after a run that was killed or failed the caller still compares
// the log and the boxes, which usually show how far the program got.
void ExpectCleanEnd(const ProgramRun& run) {
  EXPECT_TRUE(run.finished) << "still running after " << run.seconds << " s";
  EXPECT_EQ(run.exit_code, 0u);
}

// The events of voice |voice| only.
std::vector<Event> OfVoice(const std::vector<Event>& log, int voice) {
  std::vector<Event> found;
  for (const Event& event : log) {
    if (event.voice == voice) found.push_back(event);
  }
  return found;
}

// Joins the kinds with single spaces, as in "create release", and gives an empty string for an
// empty log. It serves both as a value to compare and as the message when a log has an unexpected
// shape.
std::string Kinds(const std::vector<Event>& log) {
  std::string kinds;
  for (const Event& event : log) kinds += (kinds.empty() ? "" : " ") + event.kind;
  return kinds;
}

// Converts to double before dividing, so fractions survive: stamps 105500 microseconds apart give
// 105.5. The result is negative if |to| was logged before |from|.
double MillisecondsBetween(const Event& from, const Event& to) {
  return static_cast<double>(to.microseconds - from.microseconds) / 1000.0;
}

// --- The program file ---

std::string VersionString(const std::vector<char>& info, const char* name) {
  // VerQueryValueA sets this to point into |info| and copies nothing, so the block must stay alive
  // until the value has been copied into the returned string.
  void* value = nullptr;
  UINT length = 0;
  // Only the string table with this one key is searched. If the resource were built under another
  // language or code page, every name would come back empty.
  const std::string path = std::string("\\StringFileInfo\\040904b0\\") + name;
  // A missing name gives an empty string, so it shows up as a failed comparison in the test and
  // not as a read through a null pointer.
  if (!VerQueryValueA(info.data(), path.c_str(), &value, &length) || length == 0) return "";
  return std::string(static_cast<const char*>(value));
}

// Inspects the file without running it: first its version resource, then the headers, imports and
// manifest of the image mapped into this process.
TEST(ProgramFileTest, IsA32BitGuiProgramWithVersionAndManifest) {
  const std::string path = ProgramPath();
  DWORD ignored = 0;
  // The size is 0 when the file has no version resource. The ASSERT that follows stops the test
  // then, before an empty buffer is handed on.
  std::vector<char> info(GetFileVersionInfoSizeA(path.c_str(), &ignored));
  ASSERT_FALSE(info.empty());
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
  EXPECT_EQ(VersionString(info, "ProductName"), "VOXIRA");
  EXPECT_EQ(VersionString(info, "ProductVersion"), "20070605");
  EXPECT_EQ(VersionString(info, "FileVersion"), "20070605");
  EXPECT_EQ(VersionString(info, "CompanyName"), "The VOXIRA developers");
  EXPECT_NE(VersionString(info, "LegalCopyright").find("GNU GPL version 3 or later"),
            std::string::npos);
  EXPECT_NE(VersionString(info, "Comments").find("speech settings"), std::string::npos);
  void* fixed = nullptr;
  UINT fixed_length = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", &fixed, &fixed_length));
  const auto* numbers = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  // Each DWORD packs two parts of the version, the earlier one in the high word: 2007 and 6 here,
  // 5 and 0 in the next. Together they are 2007.6.5.0, the version that the manifest must carry as
  // well.
  EXPECT_EQ(numbers->dwFileVersionMS, (2007u << 16) | 6u);
  EXPECT_EQ(numbers->dwFileVersionLS, 5u << 16);

  // This flag maps the sections at their run-time offsets but neither runs the entry point nor
  // loads the imported DLLs. The relative addresses used below can therefore be added straight to
  // the base, which a mapping as a plain data file would not allow. The load also requires this
  // test to be a 32-bit process like the program.
  HMODULE image = LoadLibraryExA(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_NE(image, nullptr);
  const auto* base = reinterpret_cast<const BYTE*>(image);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  EXPECT_EQ(nt->FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
  EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);

  // Only system DLLs are imported: the compiler's runtime is linked in.
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // An address of 0 means there is no import table. The loop below would then read the image's own
  // DOS header as import descriptors.
  ASSERT_NE(imports.VirtualAddress, 0u);
  const char* const kSystemDlls[] = {"KERNEL32.dll", "USER32.dll",   "ole32.dll", "OLEAUT32.dll",
                                     "msvcrt.dll",   "ADVAPI32.dll", "GDI32.dll"};
  int imported = 0;
  // The table carries no count: it ends at a descriptor whose Name is zero. Name is itself an
  // offset from the image base, to the DLL's name in ASCII.
  for (auto* entry =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       entry->Name != 0; ++entry, ++imported) {
    const char* dll = reinterpret_cast<const char*>(base + entry->Name);
    bool system = false;
    // Compared without regard to case, because DLL names are case-insensitive and linkers differ
    // in how they spell them.
    for (const char* allowed : kSystemDlls) system = system || lstrcmpiA(dll, allowed) == 0;
    EXPECT_TRUE(system) << dll;
  }
  // Without this, a table that ends at its first entry would pass the check above with nothing
  // checked.
  EXPECT_GT(imported, 0);

  // Type 24 is RT_MANIFEST, and 1 is the id under which Windows looks for the manifest of a
  // program.
  HRSRC manifest = FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  ASSERT_NE(manifest, nullptr);
  // Resource data has no terminating NUL, so the length has to come from SizeofResource.
  const std::string text(static_cast<const char*>(LockResource(LoadResource(image, manifest))),
                         SizeofResource(image, manifest));
  EXPECT_NE(text.find("requestedExecutionLevel level=\"asInvoker\""), std::string::npos);
  EXPECT_NE(text.find("version=\"2007.6.5.0\""), std::string::npos);
  // The message boxes in the current visual style, and sharp on a high-DPI
  // screen.
  EXPECT_NE(text.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
            std::string::npos);
  EXPECT_NE(text.find(">PerMonitorV2</dpiAwareness>"), std::string::npos);
  EXPECT_NE(text.find(">true</dpiAware>"), std::string::npos);
  FreeLibrary(image);
}

// --- The speech routine against the test voice ---

TEST_F(VoxiraTest, ProbeCreatesAndReleasesAVoiceAndCallsNoMember) {
  const ProgramRun run = RunProgram(QuotedCommand(" Hello world"));
  ExpectCleanEnd(run);
  const std::vector<Event> log = VoiceLog();
  // The voices in the log are numbered from 1 in order of creation, and the probe's comes first.
  // The exact match rules out any lookup or invoke on it.
  EXPECT_EQ(Kinds(OfVoice(log, 1)), "create release");
  // Guards the indexing of the first two events. Those are checked in the whole log, not in one
  // voice's share of it, because only the whole log shows that no other voice came in between.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0].voice, 1);
  EXPECT_EQ(log[1].voice, 1) << "the probe's voice is released before the next one is made";
}

TEST_F(VoxiraTest, SpeakGetsTheFlagsFirstAndTheTextSecond) {
  const ProgramRun run = RunProgram(QuotedCommand(" Hello world"));
  ExpectCleanEnd(run);
  // Voice 2 is the first that speaks, since voice 1 is the probe's.
  const std::vector<Event> voice = OfVoice(VoiceLog(), 2);
  // Three events are enough for the indexing below. The polls that follow Speak are left to the
  // next test, and only the final release is checked here.
  ASSERT_GE(voice.size(), 3u) << Kinds(voice);
  EXPECT_EQ(voice[0].kind, "create");

  const Event& lookup = voice[1];
  EXPECT_EQ(lookup.kind, "lookup");
  EXPECT_EQ(lookup.Field("name"), "SPEAK");
  EXPECT_EQ(lookup.Field("names"), "1");
  EXPECT_EQ(lookup.Field("lcid"), "0x0800");
  EXPECT_EQ(lookup.Field("iid_null"), "1");

  const Event& speak = voice[2];
  EXPECT_EQ(speak.kind, "invoke");
  EXPECT_EQ(speak.Field("member"), "SPEAK");
  EXPECT_EQ(speak.Field("flags"), "1") << "DISPATCH_METHOD";
  EXPECT_EQ(speak.Field("lcid"), "0x0800");
  EXPECT_EQ(speak.Field("iid_null"), "1");
  EXPECT_EQ(speak.Field("args"), "2");
  EXPECT_EQ(speak.Field("named"), "0");
  // Speak is called without a place for its result. That differs from the polls, whose result slot
  // is present and logged with its type, 0 when empty.
  EXPECT_EQ(speak.Field("result"), "none");
  EXPECT_EQ(speak.Field("excepinfo"), "1");
  EXPECT_EQ(speak.Field("argerr"), "1");
  // Automation passes arguments last one first, so arg0, the flags as a double, is the second
  // parameter of Speak and arg1, the text, is its first.
  EXPECT_EQ(speak.Field("arg0"), "R8:1");
  EXPECT_EQ(speak.Field("arg1"), "BSTR:11:Hello world");
  EXPECT_EQ(voice.back().kind, "release");
}

TEST_F(VoxiraTest, EachPollLooksItsMemberUpAgainAndComesAfterAPause) {
  VoiceSettings busy;
  // Keeps the voice speaking long enough for several polls. With a pause of about 100 ms and a
  // wait of up to 100 ms in each, 600 ms of speech takes about three.
  busy.busy_ms = 600;
  const ProgramRun run = RunProgram(QuotedCommand(" Hello"), busy);
  ExpectCleanEnd(run);
  const std::vector<Event> voice = OfVoice(VoiceLog(), 2);
  // Also keeps the unsigned subtractions below from wrapping around: four events are the three
  // before the first poll and the release.
  ASSERT_GE(voice.size(), 4u) << Kinds(voice);
  // create, lookup SPEAK, invoke SPEAK, then (lookup, invoke, answer) per poll, release.
  const size_t first_poll = 3;
  // What remains after the three leading events and the release must be whole groups of three.
  // With 13 events, 13 - 3 - 1 = 9 gives 3 polls. An odd event in between would shift every index
  // in the loop.
  ASSERT_EQ((voice.size() - first_poll - 1) % 3, 0u) << Kinds(voice);
  const size_t polls = (voice.size() - first_poll - 1) / 3;
  EXPECT_GE(polls, 2u);
  EXPECT_LE(polls, 6u);
  const Event& speak = voice[2];
  for (size_t i = 0; i < polls; ++i) {
    SCOPED_TRACE("poll " + std::to_string(i + 1));
    const Event& lookup = voice[first_poll + 3 * i];
    const Event& invoke = voice[first_poll + 3 * i + 1];
    const Event& answer = voice[first_poll + 3 * i + 2];
    ASSERT_EQ(lookup.kind, "lookup");
    EXPECT_EQ(lookup.Field("name"), "WAITUNTILDONE");
    EXPECT_EQ(lookup.Field("lcid"), "0x0800");
    ASSERT_EQ(invoke.kind, "invoke");
    EXPECT_EQ(invoke.Field("member"), "WAITUNTILDONE");
    EXPECT_EQ(invoke.Field("flags"), "1");
    EXPECT_EQ(invoke.Field("args"), "1");
    EXPECT_EQ(invoke.Field("arg0"), "R8:100");
    EXPECT_EQ(invoke.Field("result"), "0")
        << "the answer slot is empty (VT_EMPTY) before each poll";
    ASSERT_EQ(answer.kind, "answer");
    // Only the last answer may say that speech is done: a program that polled on after a 1, or
    // stopped after a 0, fails here.
    EXPECT_EQ(answer.Field("done"), i + 1 == polls ? "1" : "0");
    // A 100 ms pause before every poll: after the pacing pause for the
    // first, after the previous poll's own wait for the others.
    const Event& before = i == 0 ? speak : voice[first_poll + 3 * i - 1];
    // For the second poll (i = 1) the event before is voice[5], the answer to the first. The time
    // the voice itself spent waiting is thus not counted as the program's pause.
    const double pause = MillisecondsBetween(before, lookup);
    // The first bound lies above 100 ms, so the 100 ms pause alone cannot satisfy it. The other
    // lies 5 ms below, to allow for timers that wake a little early.
    EXPECT_GE(pause, i == 0 ? 105.0 : 95.0);
    EXPECT_LE(pause, 600.0);
  }
  EXPECT_EQ(voice.back().kind, "release");
  // The voice must not be released while it is still speaking, as that could cut the text off.
  EXPECT_GE(MillisecondsBetween(speak, voice.back()), 600.0);
}

TEST_F(VoxiraTest, PollsThatKeepFailingEndTheWait) {
  VoiceSettings no_wait;
  // The voice refuses to look this name up, so the program never gets an id with which it could
  // invoke the member.
  no_wait.missing = "WAITUNTILDONE";
  const ProgramRun run = RunProgram(QuotedCommand(" Hello"), no_wait);
  ExpectCleanEnd(run);
  const std::vector<Event> voice = OfVoice(VoiceLog(), 2);
  int lookups = 0;
  int polls = 0;
  for (const Event& event : voice) {
    if (event.kind == "lookup" && event.Field("name") == "WAITUNTILDONE") ++lookups;
    // Counts an invoke of anything but SPEAK, under whatever member name it was logged, so a call
    // made with a leftover id after a failed lookup would be noticed.
    if (event.kind == "invoke" && event.Field("member") != "SPEAK") ++polls;
  }
  // The test voice has no ISpVoice to ask instead, so the wait ends at the
  // bound on failed polls, which grows with the text: two seconds and 200 ms
  // a character, 30 polls of 100 ms for five characters.
  EXPECT_EQ(lookups, 30);
  EXPECT_EQ(polls, 0);
  ASSERT_FALSE(voice.empty());
  EXPECT_EQ(voice.back().kind, "release");
}

// --- Command lines and what they speak ---

TEST_F(VoxiraTest, CommandLinesSpeakTheirTails) {
  struct Case {
    const char* name;
    std::string command_line;
    bool unquoted_program;  // run with an explicit application file and a bare name
    std::string spoken;
  };
  // Spaces between the program and the tail are skipped, but a tab is not and is spoken. Keywords
  // are recognized before quotes are removed, so "date" in quotes is plain text. A usage request
  // must match exactly: with one trailing space it is spoken and shows no box.
  const Case cases[] = {
      {"tab right after the quoted program", QuotedCommand("\tHello"), false, "\tHello"},
      {"spaces after the program skipped, trailing ones kept", QuotedCommand("   spaced out  "),
       false, "spaced out  "},
      {"bare program name", "VOXIRA   Hi there", true, "Hi there"},
      {"tab right after a bare program name", "VOXIRA\tHi", true, "\tHi"},
      {"quoted text loses its quotes", QuotedCommand(" \"\"quoted words\""), false, "quoted words"},
      {"a quoted keyword is no keyword", QuotedCommand(" \"date\""), false, "date"},
      {"nothing after the program", QuotedCommand(""), false, kGreeting},
      {"only spaces after the program", QuotedCommand("    "), false, kGreeting},
      {"the question", QuotedCommand(" Can You Hear Me Now?"), false, "Give me a break!"},
      {"a usage request with a trailing space", QuotedCommand(" /? "), false, "/? "},
      {"8-bit bytes", QuotedCommand(" Caf\xE9 cr\xE8me"), false, "Caf\xE9 cr\xE8me"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A bare "VOXIRA" as the first word does not say where the program is, so those cases pass its
    // path separately and the command line still reaches the program unchanged.
    const ProgramRun run = RunProgram(c.command_line, VoiceSettings(),
                                      c.unquoted_program ? ProgramPath() : std::string());
    ExpectCleanEnd(run);
    EXPECT_TRUE(run.boxes.empty());
    // Comparing with a list of one also checks that Speak was called exactly once.
    EXPECT_EQ(SpokenTexts(VoiceLog()), std::vector<std::string>{BstrOf(c.spoken)});
  }
}

SYSTEMTIME Today() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return now;
}

// A FILETIME counts units of 100 ns, so dividing by 10,000,000 gives whole seconds that compare
// correctly across the end of an hour or a day. Local times are converted as if they were UTC,
// which does no harm as long as both sides are treated alike.
ULONGLONG SecondsOf(const SYSTEMTIME& t) {
  FILETIME file;
  SystemTimeToFileTime(&t, &file);
  return (static_cast<ULONGLONG>(file.dwHighDateTime) << 32 | file.dwLowDateTime) / 10000000;
}

TEST_F(VoxiraTest, ClockKeywordsSpeakTheLocalDateAndTime) {
  struct Case {
    const char* tail;
    const char* format;  // what is spoken, for sscanf
    bool has_time;
    bool has_date;
  };
  // The formats include the length that the log gives, which pins the zero padding: "Today is " is
  // 9 characters and MM-DD-YYYY is 10, hence 19. A month written with one digit would make it 18
  // and stop the match at once.
  const Case cases[] = {
      {" date", "BSTR:19:Today is %2hu-%2hu-%4hu%n", false, true},
      {" TIME", "BSTR:14:It is %2hu:%2hu:%2hu%n", true, false},
      {" Time Date", "BSTR:28:It is %2hu:%2hu:%2hu on %2hu-%2hu-%4hu%n", true, true},
      {" DATE TIME", "BSTR:28:It is %2hu:%2hu:%2hu on %2hu-%2hu-%4hu%n", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    SYSTEMTIME before = Today();
    before.wMilliseconds = 0;
    const ProgramRun run = RunProgram(QuotedCommand(c.tail));
    const SYSTEMTIME after = Today();
    ExpectCleanEnd(run);
    const std::vector<std::string> spoken = SpokenTexts(VoiceLog());
    ASSERT_EQ(spoken.size(), 1u);
    // Parts that the phrase does not name keep their values from |before|, so that a complete time
    // can be compared even when only the date or only the time was spoken.
    SYSTEMTIME said = before;
    int length = 0;
    int read = 0;
    if (c.has_time && c.has_date) {
      read = std::sscanf(spoken[0].c_str(), c.format, &said.wHour, &said.wMinute, &said.wSecond,
                         &said.wMonth, &said.wDay, &said.wYear, &length);
      // The %n at the end stores a position but is not counted in sscanf's result, hence 6 and not
      // 7.
      EXPECT_EQ(read, 6) << spoken[0];
    } else if (c.has_time) {
      read = std::sscanf(spoken[0].c_str(), c.format, &said.wHour, &said.wMinute, &said.wSecond,
                         &length);
      EXPECT_EQ(read, 3) << spoken[0];
    } else {
      read =
          std::sscanf(spoken[0].c_str(), c.format, &said.wMonth, &said.wDay, &said.wYear, &length);
      EXPECT_EQ(read, 3) << spoken[0];
    }
    // %n is reached only when everything before it matched; otherwise |length| stays 0. Equality
    // with the size also shows that nothing follows the phrase.
    EXPECT_EQ(static_cast<size_t>(length), spoken[0].size()) << spoken[0];
    const ULONGLONG at = SecondsOf(said);
    // The spoken time must lie between the readings taken just before and just after the run, so
    // the test needs no fixed tolerance.
    EXPECT_GE(at, SecondsOf(before)) << spoken[0];
    EXPECT_LE(at, SecondsOf(after)) << spoken[0];
  }
}

// --- Reading a file ---

TEST_F(VoxiraTest, FileIsReadChunkByChunkAndHeldUnshared) {
  const std::string path = WorkFolder() + "my story.txt";
  {
    // The file has to be closed before the program starts, because the program opens it without
    // sharing and would be refused.
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("One. Two. Three. Four. Five. Six.", file);
    std::fclose(file);
  }
  VoiceSettings reopen;
  // Makes the voice try to open the same file during each Speak, while the program should still be
  // holding it.
  reopen.reopen = path;
  const ProgramRun run = RunProgram(QuotedCommand(" \"" + path + "\""), reopen);
  ExpectCleanEnd(run);
  const std::vector<Event> log = VoiceLog();
  // The chunks grow: one sentence, then two, then three. The first is preceded by a line end, and
  // the others keep the space that separates them from the sentence before.
  EXPECT_EQ(SpokenTexts(log), (std::vector<std::string>{BstrOf("\r\nOne."), BstrOf(" Two. Three."),
                                                        BstrOf(" Four. Five. Six.")}));
  // One voice per text (the probe's included), each gone before the next comes.
  std::string lifetimes;
  for (const Event& event : log) {
    if (event.kind == "create" || event.kind == "release") {
      lifetimes += (lifetimes.empty() ? "" : " ") + event.kind + std::to_string(event.voice);
    }
  }
  EXPECT_EQ(lifetimes, "create1 release1 create2 release2 create3 release3 create4 release4");
  const std::vector<Event> reopens = OfKind(log, "reopen");
  EXPECT_EQ(reopens.size(), 3u);
  for (const Event& event : reopens) {
    EXPECT_EQ(event.Field("refused"), "1");
    EXPECT_EQ(event.Field("error"), std::to_string(kSharingViolation));
  }
  // A share mode of 0 succeeds only if no other handle to the file is open, so this open shows
  // that the program let go of it.
  HANDLE after = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(after, INVALID_HANDLE_VALUE) << "the file is closed when the program ends";
  if (after != INVALID_HANDLE_VALUE) CloseHandle(after);
}

// --- Text as people write it today: Unicode tails and files ---

void WriteBytes(const std::string& path, const std::string& bytes) {
  // Binary mode keeps the bytes as given; text mode would expand each line feed. The ASSERT below
  // leaves only this function, so the calling test carries on, although it is marked as failed.
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

TEST_F(VoxiraTest, TailsBeyondTheCodePageAreSpokenAsTyped) {
  struct Case {
    const char* name;
    std::wstring tail;
    std::wstring spoken;
  };
  // wchar_t has 16 bits on Windows, so the character beyond U+FFFF is written as its two
  // surrogates, and both must arrive unchanged.
  const Case cases[] = {
      {"letters of code page 1252", L"Caf\u00e9 cr\u00e8me", L"Caf\u00e9 cr\u00e8me"},
      {"Cyrillic", L"\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440",
       L"\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440"},
      // Once this became "?", the usage request, and showed the about box.
      {"a single letter beyond the code page", L"\u0416", L"\u0416"},
      {"CJK", L"\u4f60\u597d\u4e16\u754c", L"\u4f60\u597d\u4e16\u754c"},
      {"a character beyond U+FFFF", L"\xD83D\xDE00 ok", L"\xD83D\xDE00 ok"},
      {"quotes are stripped", L"\"\u0416 \u0416\"", L"\u0416 \u0416"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = RunProgramWide(L" " + c.tail);
    ExpectCleanEnd(run);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(SpokenTexts(VoiceLog()), std::vector<std::string>{BstrOfWide(c.spoken)});
  }
}

TEST_F(VoxiraTest, FilesAreReadInTheEncodingTheirFirstBytesName) {
  const std::wstring text = L"Caf\u00e9 \u2014 \u201cok\u201d costs \u20ac5 today.";
  // The literal is split before the 5 because a hex escape takes in every hex digit that follows
  // it: \xAC5 would be read as a single character.
  const std::string utf8 =
      "Caf\xC3\xA9 \xE2\x80\x94 \xE2\x80\x9Cok\xE2\x80\x9D costs \xE2\x82\xAC"
      "5 today.";
  const std::string cp1252 =
      "Caf\xE9 \x97 \x93ok\x94 costs \x80"
      "5 today.";
  // Nothing in these bytes names their encoding, so the expected text is whatever the system's
  // ANSI code page makes of them. They come out as Cyrillic only where that page is 1251.
  const std::string cp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0.";
  struct Case {
    const char* name;
    std::string contents;
    std::vector<std::string> spoken;
  };
  // In the last case the unpaired surrogate and the odd byte at the end each become one U+FFFD,
  // which is why two are expected.
  const Case cases[] = {
      {"UTF-8", utf8, {BstrOfWide(L"\r\n" + text)}},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8, {BstrOfWide(L"\r\n" + text)}},
      {"UTF-16LE with its mark", voxira_wine::Utf16File(text, false), {BstrOfWide(L"\r\n" + text)}},
      {"UTF-16BE with its mark", voxira_wine::Utf16File(text, true), {BstrOfWide(L"\r\n" + text)}},
      // The ANSI code page's bytes are converted as they always were.
      {"code page 1252", cp1252, {BstrOf("\r\n" + cp1252)}},
      {"code page 1251", cp1251, {BstrOf("\r\n" + cp1251)}},
      {"UTF-16 ending in a lone surrogate and half a unit",
       voxira_wine::Utf16File(L"Ok. Caf\u00e9\xD800", false) + "x",
       {BstrOfWide(L"\r\nOk."), BstrOfWide(L" Caf\u00e9\uFFFD\uFFFD")}},
  };
  const std::string path = WorkFolder() + "encoded.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case overwrites the same file, which works because the previous run has ended by then
    // and no longer holds it.
    WriteBytes(path, c.contents);
    const ProgramRun run = RunProgram(QuotedCommand(" \"" + path + "\""));
    ExpectCleanEnd(run);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(SpokenTexts(VoiceLog()), c.spoken);
  }
}

// What the voice gets is the text as written: a tail in the ANSI code page
// is converted from it even where its bytes happen to be UTF-8, and a file
// is read as its start decides, every chunk alike. Under code page 1252,
// which this suite runs with.
TEST_F(VoxiraTest, TailsAndFilesReachTheVoiceAsWritten) {
  // The expected characters are spelled out for this page, where byte 92 is U+2019, for example.
  // Under another page the same bytes mean other letters.
  if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP();
  struct Tail {
    const char* name;
    std::string tail;
    std::wstring spoken;
  };
  const Tail tails[] = {
      // C9 92, C9 97 and C9 A0 are also well-formed UTF-8 ("ɒ", "ɗ", "ɠ").
      {"an apostrophe after a capital", "REN\xC9\x92S BAR IS OPEN",
       L"REN\u00c9\u2019S BAR IS OPEN"},
      {"a dash after a capital", "CAF\xC9\x97OPEN NOW", L"CAF\u00c9\u2014OPEN NOW"},
      {"a no-break space after a capital", "OL\xC9\xA0!", L"OL\u00c9\u00a0!"},
  };
  for (const Tail& c : tails) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = RunProgram(QuotedCommand(" " + c.tail));
    ExpectCleanEnd(run);
    EXPECT_EQ(SpokenTexts(VoiceLog()), std::vector<std::string>{BstrOfWide(c.spoken)});
  }

  const std::string russian = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";  // Привет
  struct File {
    const char* name;
    std::string contents;
    std::vector<std::wstring> spoken;
  };
  // A bad byte inside UTF-8 text is expected as its code page 1252 character (FF gives U+00FF),
  // but a sequence cut short by the end of the file gives U+FFFD. One well-formed pair does not by
  // itself make a file UTF-8: C9 92 next to a lone E9 is read as 1252 throughout. The strings
  // holding a NUL are built with explicit lengths, 30 and 15, as they would otherwise end at it.
  const File files[] = {
      {"UTF-8 with one bad byte",
       "Caf\xC3\xA9 one, bad \xFF two, caf\xC3\xA9 three.",
       {L"\r\nCaf\u00e9 one, bad \u00ff two, caf\u00e9 three."}},
      {"UTF-8 with quotes of code page 1252",
       "The \x93quoted\x94 caf\xC3\xA9 two.",
       {L"\r\nThe \u201cquoted\u201d caf\u00e9 two."}},
      {"UTF-8 cut off inside its last character",
       "Na\xC3\xAFve caf\xC3",
       {L"\r\nNa\u00efve caf\uFFFD"}},
      {"UTF-8 with its mark and a bad byte",
       "\xEF\xBB\xBF"
       "Caf\xC3\xA9 \xFF two.",
       {L"\r\nCaf\u00e9 \u00ff two."}},
      // No word of it has an ASCII vowel, so the whole file is one chunk.
      {"Russian UTF-8 with one bad byte",
       russian + " \xFF " + russian + "\r\n" + russian,
       {L"\r\n\u041f\u0440\u0438\u0432\u0435\u0442 \u00ff \u041f\u0440\u0438\u0432\u0435\u0442"
        L"\r\n\u041f\u0440\u0438\u0432\u0435\u0442"}},
      {"code page 1252 with a pair that is UTF-8",
       "Welcome to JOS\xC9\x92S. Caf\xE9 is open.",
       {L"\r\nWelcome to JOS\u00c9\u2019S.", L" Caf\u00e9 is open."}},
      {"UTF-32LE with its mark",
       voxira::oracle::Utf32File(U"Caf\u00e9 \U0001F600 ok.", false),
       {L"\r\nCaf\u00e9 \xD83D\xDE00 ok."}},
      {"UTF-32BE with its mark",
       voxira::oracle::Utf32File(U"Caf\u00e9 \U0001F600 ok.", true),
       {L"\r\nCaf\u00e9 \xD83D\xDE00 ok."}},
      {"UTF-16LE without a mark",
       voxira::oracle::Utf16File(u"Caf\u00e9 \u2014 \u201cok\u201d costs \u20ac5 today.", false,
                                 false),
       {L"\r\nCaf\u00e9 \u2014 \u201cok\u201d costs \u20ac5 today."}},
      {"UTF-16BE without a mark",
       voxira::oracle::Utf16File(u"Caf\u00e9 \u2014 \u201cok\u201d costs \u20ac5 today.", true,
                                 false),
       {L"\r\nCaf\u00e9 \u2014 \u201cok\u201d costs \u20ac5 today."}},
      // The engine takes a text up to its first NUL: a space stands in.
      {"a NUL",
       std::string("One two three. Four\0 five six.", 30),
       {L"\r\nOne two three.", L" Four  five six."}},
      {"a NUL in UTF-16",
       voxira_wine::Utf16File(std::wstring(L"Four\0 five six.", 15), false),
       {L"\r\nFour  five six."}},
  };
  const std::string path = WorkFolder() + "as written.txt";
  for (const File& c : files) {
    SCOPED_TRACE(c.name);
    WriteBytes(path, c.contents);
    const ProgramRun run = RunProgram(QuotedCommand(" \"" + path + "\""));
    ExpectCleanEnd(run);
    EXPECT_TRUE(run.boxes.empty());
    std::vector<std::string> spoken;
    for (const std::wstring& text : c.spoken) spoken.push_back(BstrOfWide(text));
    EXPECT_EQ(SpokenTexts(VoiceLog()), spoken);
  }
}

// The same for tails under code page 1251: scripts/test-windows.sh runs
// these tests once more in a Russian locale.
TEST_F(VoxiraTest, TailsUnderCodePage1251ReachTheVoiceAsTyped) {
  // A process has one ANSI code page, so in any one locale at most one of this test and the one
  // for page 1252 runs, and the other is skipped.
  if (GetACP() != 1251) GTEST_SKIP() << "the ANSI code page is " << GetACP();
  struct Tail {
    const char* name;
    std::string tail;
    std::wstring spoken;
  };
  const Tail tails[] = {
      // CD B3 and C5 A8 are also well-formed UTF-8 ("ͳ", "Ũ").
      {"Ukrainian", "\xCD\xB3", L"\u041d\u0456"},
      {"Russian", "\xC5\xA8", L"\u0415\u0401"},
      {"a sentence", "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0.",
       L"\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440."},
  };
  for (const Tail& c : tails) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = RunProgram(QuotedCommand(" " + c.tail));
    ExpectCleanEnd(run);
    EXPECT_EQ(SpokenTexts(VoiceLog()), std::vector<std::string>{BstrOfWide(c.spoken)});
  }
}

TEST_F(VoxiraTest, AFileNamedBeyondTheCodePageIsFoundAndRead) {
  const std::wstring folder = voxira_wine::WideFromAnsi(WorkFolder());
  const std::wstring names[] = {L"\u041f\u0440\u0438\u0432\u0435\u0442.txt",
                                L"\u4f60\u597d \u4e16\u754c.txt"};
  for (const std::wstring& name : names) {
    // The wide call is needed because these names cannot be written in code page 1252, so
    // WriteBytes, which takes a narrow path, could not create the files.
    HANDLE file = CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // 11 is the length of the text without its terminating NUL, which must not get into the file.
    WriteFile(file, "Right file.", 11, &written, nullptr);
    CloseHandle(file);
  }
  // With each letter turned into '?', the name would match this file.
  WriteBytes(WorkFolder() + "abcdef.txt", "Wrong file.");
  struct Case {
    const char* name;
    std::wstring tail;
    std::vector<std::string> spoken;
  };
  // The two files hold the same text and the decoy another, so the words spoken tell which one was
  // opened. An empty list means that Speak is not called at all.
  const Case cases[] = {
      {"relative to the current folder", L" " + names[0], {BstrOf("\r\nRight file.")}},
      {"a full path in quotes", L" \"" + folder + names[1] + L"\"", {BstrOf("\r\nRight file.")}},
      // The file test finds it, the open refuses the wildcard: silence.
      {"a wildcard", L" \u041f\u0440\u0438\u0432\u0435?.txt", {}},
      {"no such file: the tail is spoken",
       L" \u041f\u0440\u0438.txt",
       {BstrOfWide(L"\u041f\u0440\u0438.txt")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = RunProgramWide(c.tail);
    ExpectCleanEnd(run);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(SpokenTexts(VoiceLog()), c.spoken);
  }
  for (const std::wstring& name : names) DeleteFileW((folder + name).c_str());
}

// --- Without a usable voice ---

TEST(EngineTest, WinesOwnVoiceStillLetsTheProgramEnd) {
  // Wine 8's voice object, which this suite runs with, is created, but every
  // name lookup on it fails and its ISpVoice's WaitUntilDone is a stub as
  // well: nothing ever answers a poll, and the wait for the end of speech
  // gives up after its bound on failed polls, with no box.
  RegisterVoice(VoiceClass::kWineVoice);
  const ProgramRun run = RunProgram(QuotedCommand(" Hello"));
  ExpectCleanEnd(run);
  EXPECT_TRUE(run.boxes.empty());
  // 30 failed polls, each after a 100 ms pause, for the five characters.
  EXPECT_GE(run.seconds, 3.0);
  EXPECT_LE(run.seconds, 30.0);
  // The log is written by the test voice, so an empty one confirms that the other class was really
  // in use.
  EXPECT_TRUE(VoiceLog().empty());
}

TEST(EngineTest, NoUsableVoiceShowsTheTwoErrorBoxes) {
  struct Case {
    const char* name;
    VoiceClass voice_class;
  };
  // The two cases fail at different steps, the first when the name is looked up and the second
  // when the object is created, yet the user must see the same boxes.
  const Case cases[] = {
      {"no voice class registered", VoiceClass::kUnregistered},
      {"the registered class is not there", VoiceClass::kMissingServer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegisterVoice(c.voice_class);
    const ProgramRun run = RunProgram(QuotedCommand(" Hello"));
    // The program is expected to end with exit code 0 even when it found no engine; only the boxes
    // report the failure.
    ExpectCleanEnd(run);
    ASSERT_EQ(run.boxes.size(), 2u);
    EXPECT_EQ(run.boxes[0].title, kErrorTitle);
    EXPECT_EQ(run.boxes[0].text, kEngineFailed);
    EXPECT_EQ(run.boxes[1].title, kErrorTitle);
    EXPECT_EQ(run.boxes[1].text, kNoEngine);
    for (const Box& box : run.boxes) {
      EXPECT_EQ(box.buttons, 1) << "OK only";
      EXPECT_FALSE(box.topmost) << "task-modal, not system-modal";
    }
    EXPECT_TRUE(VoiceLog().empty());
  }
}

TEST(EngineTest, UsageRequestShowsTheAboutBoxWithOrWithoutAVoice) {
  struct Case {
    const char* tail;
    VoiceClass voice_class;
  };
  // Both spellings are tried with and without a registered voice, since the about box must not
  // depend on the speech engine.
  const Case cases[] = {
      {" /?", VoiceClass::kTestVoice},
      {" ?", VoiceClass::kTestVoice},
      {" /?", VoiceClass::kUnregistered},
      {" ?", VoiceClass::kUnregistered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tail) +
                 (c.voice_class == VoiceClass::kTestVoice ? " with a voice" : " without a voice"));
    // Registered anew for each case, because the class chosen for one run stays in force for the
    // next.
    RegisterVoice(c.voice_class);
    const ProgramRun run = RunProgram(QuotedCommand(c.tail));
    ExpectCleanEnd(run);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].title, "About VOXIRA");
    EXPECT_EQ(run.boxes[0].text, voxira::oracle::kAboutText);
    EXPECT_EQ(run.boxes[0].buttons, 1) << "OK only";
    // The error boxes are expected not to be topmost, so this flag also tells the two styles of
    // box apart.
    EXPECT_TRUE(run.boxes[0].topmost) << "system-modal";
    EXPECT_TRUE(VoiceLog().empty()) << "the speech engine is not touched";
  }
}

}  // namespace
}  // namespace voxira_e2e
