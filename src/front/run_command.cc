// RunCommand's decisions, in their order: the usage request, the engine
// probe, the keywords, a tail that names an existing file (read aloud), and
// otherwise the text itself or the greeting.

#include "front/run_command.h"

#include "common/program_name.h"
#include "common/system_services.h"
#include "front/about_box.h"
#include "front/platform.h"
#include "reader/existing_file.h"
#include "reader/file_reader.h"
#include "speech/speak_text.h"

namespace voxira {

namespace {

enum class Clock { kNone, kDate, kTime, kDateAndTime };

// A keyword matches only as the whole tail. One that reads the clock has no fixed phrase, so its
// third field is null and must not be turned into a string.
struct Keyword {
  const char* upper_cased;
  Clock clock;
  const char* fixed_phrase;  // used when |clock| is kNone
};

// Compared in this order with the upper-cased tail.
constexpr Keyword kKeywords[] = {
    {"DATE TIME", Clock::kDateAndTime, nullptr},
    {"TIME DATE", Clock::kDateAndTime, nullptr},
    {"DATE", Clock::kDate, nullptr},
    {"TIME", Clock::kTime, nullptr},
    {"CAN YOU HEAR ME NOW?", Clock::kNone, "Give me a break!"},
};

// The last two decimal digits of |value|, with a leading zero.
std::string TwoDigits(int value) {
  // The remainder of a negative number is negative in C++, so 100 is added and the remainder taken
  // again: -5 gives 95, and 2024 gives 24. Both digits thus stay within '0' to '9'.
  const int v = ((value % 100) + 100) % 100;
  return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

std::string PhraseFor(const Keyword& keyword, SystemServices& services) {
  switch (keyword.clock) {
    case Clock::kDate:
      return "Today is " + CurrentDateText(services);
    case Clock::kTime:
      return "It is " + CurrentTimeText(services);
    case Clock::kDateAndTime: {
      // The clock is read twice, the time first.
      std::string phrase = "It is " + CurrentTimeText(services);
      // The date is read in a statement of its own because the operands of one + expression have
      // no fixed order, and the two clock reads could swap.
      return phrase + " on " + CurrentDateText(services);
    }
    case Clock::kNone:
      break;
  }
  return keyword.fixed_phrase;
}

}  // namespace

std::string CurrentDateText(SystemServices& services) {
  const LocalTime now = services.Now();
  // The year goes out in two halves, since TwoDigits keeps only two digits: 2024 / 100 gives "20"
  // and 2024 itself gives "24".
  return TwoDigits(now.month) + "-" + TwoDigits(now.day) + "-" + TwoDigits(now.year / 100) +
         TwoDigits(now.year);
}

std::string CurrentTimeText(SystemServices& services) {
  const LocalTime now = services.Now();
  return TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second);
}

std::string StripQuotes(const std::string& text) {
  const size_t first = text.find_first_not_of('"');
  // Nothing but quotes, or nothing at all, leaves an empty text, which RunCommand answers with the
  // greeting.
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of('"');
  return text.substr(first, last - first + 1);
}

AnsiCharacters AnsiCharactersOf(SystemServices& services) {
  AnsiCharacters characters;
  for (size_t i = 0; i < characters.size(); ++i) {
    // Entry 0 stands for byte 0x80, the offset that FileDecoder subtracts when it looks a byte up.
    characters[i] = services.AnsiCharacter(static_cast<unsigned char>(0x80 + i));
  }
  return characters;
}

void SpeakFile(const std::string& name, Platform& platform, SpeechState& speech) {
  ReadFileAloud(
      name, platform.files, [&](std::string* bytes) { platform.services.UpperCase(bytes); },
      AnsiCharactersOf(platform.services),
      [&](std::string_view chunk, TextEncoding encoding) {
        SpeakText(chunk, encoding, platform.voices, platform.services, speech);
      });
}

int32_t RunCommand(const CommandTail& command_tail, Platform& platform, SpeechState& speech) {
  std::string text = command_tail.text;
  // The phrases and the greeting are ASCII, which reads the same either way.
  TextEncoding encoding = command_tail.encoding;

  // Answered before the engine is probed, so the about box appears even where no speech engine
  // works.
  if (IsUsageRequest(text)) {
    ShowAboutBox(platform.services);
    return 0;
  }

  // An empty text serves as the probe. When it fails, neither keywords nor files are looked at,
  // and the exit code is still 0.
  if (!SpeakText({}, TextEncoding::kAnsi, platform.voices, platform.services, speech)) {
    platform.services.ShowMessageBox("Error: no compatible speech engine found.", ErrorTitle(),
                                     MessageKind::kError);
    return 0;
  }

  // Only this copy is upper-cased; the tail keeps its own letters for the file test and for
  // speaking.
  std::string upper = text;
  platform.services.UpperCase(&upper);
  const Keyword* match = nullptr;
  for (const Keyword& keyword : kKeywords) {
    if (upper == keyword.upper_cased) {
      match = &keyword;
      break;
    }
  }

  if (match != nullptr) {
    // A keyword wins over a file of the same name. The tail "DATE" typed with its quotes matches
    // no keyword, so it still reaches the file test below as DATE.
    text = PhraseFor(*match, platform.services);
    encoding = TextEncoding::kAnsi;
  } else {
    // The check for an empty text must come first, as front() and back() need a character. A lone
    // quote passes as both ends and is stripped to nothing.
    if (!text.empty() && text.front() == '"' && text.back() == '"') {
      text = StripQuotes(text);
    }
    if (MatchesExistingFile(text, platform.files)) {
      SpeakFile(text, platform, speech);
      return 0;
    }
  }

  if (text.empty()) {
    platform.services.Pause(kShortPauseMs);
    text = kGreeting;
    encoding = TextEncoding::kAnsi;
  }
  SpeakText(text, encoding, platform.voices, platform.services, speech);
  return 0;
}

}  // namespace voxira
