#ifndef VOXIRA_SRC_SPEECH_LINUX_VOICE_LANGUAGE_H_
#define VOXIRA_SRC_SPEECH_LINUX_VOICE_LANGUAGE_H_

// Which espeak-ng voice speaks the user's language.

#include <string>
#include <string_view>
#include <vector>

namespace voxira {

// The voice used when the user's language has none of its own.
constexpr char kFallbackVoice[] = "en";
// The same voice by the name of its file in espeak-ng's data. The library
// loads a voice named so straight away; any other name makes it build its
// list of voices first, which opens every voice file it has.
constexpr char kEnglishVoiceFile[] = "gmw/en";

// One voice as espeak-ng lists it: the identifier that selects it and its
// languages, packed as the library packs them (for each language a priority
// byte, lower meaning more fitting, then the name and a NUL; a NUL priority
// byte ends the list).
struct ListedVoice {
  std::string identifier;
  std::string languages;
};

// The locale that names the user's language for messages: the first of
// LC_ALL, LC_MESSAGES and LANG (given here as their values, null when unset)
// that is set and not empty; empty when none is.
std::string MessagesLocale(const char* lc_all, const char* lc_messages, const char* lang);

// The identifier of the voice in |voices| that best fits |locale| (such as
// "fr_FR.UTF-8", "pt_BR" or "de_AT@euro"): the codeset and the modifier are
// dropped, the rest is lower-cased, and the language with its territory
// ("pt-br") is tried before the language alone ("pt"). Among the voices of a
// language the one with the lowest priority wins, the first listed on a tie.
// Voices that need the separate MBROLA synthesiser are passed over.
// kFallbackVoice for "C", "POSIX", an empty locale or a language without a
// voice.
std::string ChooseVoice(std::string_view locale, const std::vector<ListedVoice>& voices);

// True when |locale| asks for English: an English one ("en_GB.UTF-8"), and
// one that names no language ("C", "POSIX", none at all), where the program
// speaks English too.
bool SpeaksEnglish(std::string_view locale);

// SpeaksEnglish for the process's locale variables.
bool UserLanguageIsEnglish();

// ChooseVoice for the process's locale variables over the voices that the
// initialised espeak-ng library lists. Where the locale names no language
// ("C", "POSIX", none at all) there is nothing to choose: kEnglishVoiceFile,
// and the library's list is not asked for.
std::string VoiceForUserLanguage();

}  // namespace voxira

#endif  // VOXIRA_SRC_SPEECH_LINUX_VOICE_LANGUAGE_H_
