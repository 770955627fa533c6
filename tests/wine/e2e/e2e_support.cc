/*
 * Keeps the state that the tests share: the work folder and the class identifier Wine had
 * registered for its own voice, both filled by SetUpSuite, which must therefore run before
 * anything else here. A test then picks a voice through the registry, and a run passes its
 * settings to the voice through environment variables and starts from a deleted log. The log is
 * the way back: VoiceLog parses it into events, and OfKind and SpokenTexts filter those. BstrOf
 * and BstrOfWide build expected texts in the log's own notation, so that tests can compare strings
 * directly.
 */
#include "e2e_support.h"

#include <windows.h>

#include <cstdio>

#include "common/boxes.h"
#include "common/log_escape.h"
#include "common/set_up.h"
#include "voice/test_voice.h"

namespace voxira_e2e {

namespace {

using voxira_wine::Check;
using voxira_wine::FromUnixPath;
using voxira_wine::SetMachineValue;

constexpr wchar_t kClasses[] = L"Software\\Classes";
constexpr wchar_t kProgIdKey[] = L"Software\\Classes\\SAPI.SpVoice.1";
constexpr wchar_t kProgIdClsidKey[] = L"Software\\Classes\\SAPI.SpVoice.1\\CLSID";
// A class identifier that nothing in the prefix registers.
constexpr wchar_t kUnknownClsid[] = L"{0B4E51D2-7A3C-4F9E-8D61-3C5A2E7F9B04}";

std::wstring g_wine_voice_clsid;
std::string g_work_folder;

// The size is in bytes, as the registry call wants it, not in characters. A missing key and a
// value too long for the buffer both come back as an empty string, which SetUpSuite treats as not
// registered.
std::wstring DefaultValue(const std::wstring& key) {
  wchar_t value[256];
  LONG size = sizeof value;
  if (RegQueryValueW(HKEY_LOCAL_MACHINE, key.c_str(), value, &size) != ERROR_SUCCESS) return L"";
  return value;
}

// RegDeleteKeyW refuses a key that still has subkeys, so CLSID has to go before its parent.
void DeleteProgId() {
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kProgIdClsidKey);
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kProgIdKey);
}

// Writes the default values of both keys, because an earlier DeleteProgId may have removed the two
// of them.
void PointProgIdAt(const std::wstring& clsid) {
  SetMachineValue(kProgIdKey, nullptr, L"Speech Voice");
  SetMachineValue(kProgIdClsidKey, nullptr, clsid);
}

// An empty value removes the variable, so a setting from one run does not leak into the next. The
// child process sees these variables because it inherits this process's environment.
void SetVariable(const char* name, const std::string& value) {
  SetEnvironmentVariableA(name, value.empty() ? nullptr : value.c_str());
}

std::string LogPath() { return g_work_folder + "voice.log"; }

std::string Escaped(const std::wstring& text) {
  return voxira::EscapedForLog(text.data(), text.size());
}

}  // namespace

std::string ProgramPath() { return g_work_folder + "VOXIRA.EXE"; }
std::string WorkFolder() { return g_work_folder; }
std::string TestVoicePath() { return FromUnixPath(VOXIRA_E2E_TEST_VOICE); }

void SetUpSuite() {
  g_work_folder = voxira_wine::SetUpProgramFolder("voxira e2e", VOXIRA_E2E_PROGRAM);
  // Has to be read before the first RegisterVoice call, which overwrites this very value;
  // TearDownSuite later puts it back.
  g_wine_voice_clsid = DefaultValue(kProgIdClsidKey);
  Check(!g_wine_voice_clsid.empty(), "Wine's SAPI.SpVoice.1 is not registered");
  SetMachineValue(std::wstring(kClasses) + L"\\CLSID\\" + TEST_VOICE_CLSID_STRING, nullptr,
                  L"VOXIRA test voice");
  voxira_wine::RegisterInprocServer(TEST_VOICE_CLSID_STRING, TestVoicePath(), L"Apartment");
}

void TearDownSuite() { RegisterVoice(VoiceClass::kWineVoice); }

void RegisterVoice(VoiceClass voice_class) {
  switch (voice_class) {
    case VoiceClass::kTestVoice:
      PointProgIdAt(TEST_VOICE_CLSID_STRING);
      break;
    case VoiceClass::kWineVoice:
      PointProgIdAt(g_wine_voice_clsid);
      break;
    case VoiceClass::kUnregistered:
      DeleteProgId();
      break;
    case VoiceClass::kMissingServer:
      PointProgIdAt(kUnknownClsid);
      break;
  }
}

std::string QuotedCommand(const std::string& separator_and_tail) {
  return "\"" + ProgramPath() + "\"" + separator_and_tail;
}

namespace {

// Deleting the log first makes VoiceLog describe the last run alone: if the voice is not used,
// there is no file and the list of events is empty.
void PrepareRun(const VoiceSettings& settings) {
  DeleteFileA(LogPath().c_str());
  SetVariable(TEST_VOICE_LOG_VARIABLE, LogPath());
  SetVariable(TEST_VOICE_BUSY_VARIABLE, std::to_string(settings.busy_ms));
  SetVariable(TEST_VOICE_REOPEN_VARIABLE, settings.reopen);
  SetVariable(TEST_VOICE_MISSING_VARIABLE, settings.missing);
}

ProgramRun RunOf(const voxira_wine::ProgramRun& ran) {
  ProgramRun run;
  run.finished = ran.finished;
  run.exit_code = ran.exit_code;
  // The run's times are in microseconds: 3,100,000 between start and end gives 3.1 seconds.
  run.seconds = static_cast<double>(ran.ended_us - ran.started_us) / 1e6;
  run.boxes = ran.boxes;
  return run;
}

}  // namespace

ProgramRun RunProgram(const std::string& command_line, const VoiceSettings& settings,
                      const std::string& application) {
  PrepareRun(settings);
  return RunOf(voxira_wine::RunClosingBoxes(
      command_line, application.empty() ? nullptr : application.c_str(), g_work_folder, 20));
}

ProgramRun RunProgramWide(const std::wstring& separator_and_tail, const VoiceSettings& settings) {
  PrepareRun(settings);
  const std::wstring line =
      L"\"" + voxira_wine::WideFromAnsi(ProgramPath()) + L"\"" + separator_and_tail;
  return RunOf(voxira_wine::RunClosingBoxes(line, g_work_folder, 20));
}

// A field that was not logged yields a visible marker instead of an exception, so a comparison in
// a test fails with a readable message.
std::string Event::Field(const std::string& name) const {
  const auto it = fields.find(name);
  return it == fields.end() ? std::string("<missing>") : it->second;
}

// Splits a line such as "1200 invoke 2 member=SPEAK arg1=BSTR:2:Hi" into time, kind and voice
// number, then into name=value fields. A value ends at the next space, except a text, which takes
// the rest of the line.
std::vector<Event> VoiceLog() {
  std::vector<Event> log;
  FILE* file = std::fopen(LogPath().c_str(), "rb");
  if (file == nullptr) return log;
  std::string all;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) all.append(buffer, n);
  std::fclose(file);

  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    const std::string line = all.substr(at, end - at);
    at = end + 1;
    Event event;
    char kind[32];
    int consumed = 0;
    // The width 31 leaves room for the terminator in kind. %n stores where the fields begin but is
    // not counted in the result, so 3 means a complete head; other lines are skipped.
    if (std::sscanf(line.c_str(), "%lld %31s %d%n", &event.microseconds, kind, &event.voice,
                    &consumed) != 3) {
      continue;
    }
    event.kind = kind;
    size_t field = static_cast<size_t>(consumed);
    while (field < line.size()) {
      while (field < line.size() && line[field] == ' ') ++field;
      const size_t equals = line.find('=', field);
      if (equals == std::string::npos) break;
      const std::string name = line.substr(field, equals - field);
      // A text is the last field and may hold spaces.
      size_t value_end =
          line.compare(equals + 1, 5, "BSTR:") == 0 ? line.size() : line.find(' ', equals);
      if (value_end == std::string::npos) value_end = line.size();
      event.fields[name] = line.substr(equals + 1, value_end - equals - 1);
      field = value_end;
    }
    log.push_back(event);
  }
  return log;
}

std::vector<Event> OfKind(const std::vector<Event>& log, const std::string& kind) {
  std::vector<Event> found;
  for (const Event& event : log) {
    if (event.kind == kind) found.push_back(event);
  }
  return found;
}

std::string BstrOf(const std::string& ansi) {
  std::wstring wide;
  if (!ansi.empty()) {
    // Gives the conversion room to write, then cuts the string to the units really written. An
    // empty text skips the call, which rejects a length of zero, and becomes "BSTR:0:".
    wide.resize(ansi.size() * 2);
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                      &wide[0], static_cast<int>(wide.size()));
    wide.resize(n > 0 ? n : 0);
  }
  return "BSTR:" + std::to_string(wide.size()) + ":" + Escaped(wide);
}

std::string BstrOfWide(const std::wstring& wide) {
  // The length counts UTF-16 units before escaping, so a surrogate pair counts as two.
  return "BSTR:" + std::to_string(wide.size()) + ":" + Escaped(wide);
}

std::vector<std::string> SpokenTexts(const std::vector<Event>& log) {
  std::vector<std::string> texts;
  for (const Event& event : OfKind(log, "invoke")) {
    // IDispatch receives arguments last first, so arg1 is Speak's first parameter, the text, and
    // arg0 holds the flags.
    if (event.Field("member") == "SPEAK") texts.push_back(event.Field("arg1"));
  }
  return texts;
}

}  // namespace voxira_e2e
