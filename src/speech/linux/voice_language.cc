// The user's language from the locale, matched against the voices espeak-ng
// lists.

#include "speech/linux/voice_language.h"

#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "speech/linux/espeak_library.h"

namespace voxira {

namespace {

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

// "pt_BR.UTF-8@euro" becomes "pt-br": espeak-ng names a language and its
// territory in lower case, joined by a hyphen.
std::string LanguageTag(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  std::string tag;
  for (char c : locale) {
    if (c == '_') {
      tag += '-';
    } else if (c >= 'A' && c <= 'Z') {
      tag += static_cast<char>(c - 'A' + 'a');
    } else {
      tag += c;
    }
  }
  return tag;
}

// The priority with which |voice| serves |language|, or INT_MAX when it does
// not serve it at all.
int PriorityFor(const ListedVoice& voice, const std::string& language) {
  const std::string& packed = voice.languages;
  size_t at = 0;
  while (at < packed.size() && packed[at] != '\0') {
    const int priority = static_cast<unsigned char>(packed[at]);
    const size_t end = std::min(packed.find('\0', at + 1), packed.size());
    if (packed.compare(at + 1, end - at - 1, language) == 0) return priority;
    at = end + 1;
  }
  return INT_MAX;
}

// "C" and "POSIX" name the program's own default rather than a language.
bool NamesNoLanguage(const std::string& tag) { return tag.empty() || tag == "c" || tag == "posix"; }

}  // namespace

std::string MessagesLocale(const char* lc_all, const char* lc_messages, const char* lang) {
  for (const char* value : {lc_all, lc_messages, lang}) {
    if (IsSet(value)) return value;
  }
  return "";
}

std::string ChooseVoice(std::string_view locale, const std::vector<ListedVoice>& voices) {
  const std::string tag = LanguageTag(locale);
  if (NamesNoLanguage(tag)) return kFallbackVoice;
  std::vector<std::string> wanted = {tag};
  const size_t hyphen = tag.find('-');
  if (hyphen != std::string::npos) wanted.push_back(tag.substr(0, hyphen));
  for (const std::string& language : wanted) {
    const ListedVoice* best = nullptr;
    int best_priority = INT_MAX;
    for (const ListedVoice& voice : voices) {
      if (voice.identifier.compare(0, 3, "mb/") == 0) continue;
      const int priority = PriorityFor(voice, language);
      if (priority < best_priority) {
        best = &voice;
        best_priority = priority;
      }
    }
    if (best != nullptr) return best->identifier;
  }
  return kFallbackVoice;
}

bool SpeaksEnglish(std::string_view locale) {
  const std::string tag = LanguageTag(locale);
  return NamesNoLanguage(tag) || tag == "en" || tag.compare(0, 3, "en-") == 0;
}

bool UserLanguageIsEnglish() {
  return SpeaksEnglish(MessagesLocale(getenv("LC_ALL"), getenv("LC_MESSAGES"), getenv("LANG")));
}

std::string VoiceForUserLanguage() {
  const std::string locale =
      MessagesLocale(getenv("LC_ALL"), getenv("LC_MESSAGES"), getenv("LANG"));
  if (NamesNoLanguage(LanguageTag(locale))) return kEnglishVoiceFile;
  std::vector<ListedVoice> voices;
  const EspeakLibrary* library = Espeak();
  const espeak_VOICE** listed = library != nullptr ? library->list_voices(nullptr) : nullptr;
  for (; listed != nullptr && *listed != nullptr; ++listed) {
    const espeak_VOICE& voice = **listed;
    if (voice.identifier == nullptr || voice.languages == nullptr) continue;
    // The packed list ends at the first NUL priority byte; its length is
    // found by walking it.
    const char* end = voice.languages;
    while (*end != '\0') end += 1 + std::strlen(end + 1) + 1;
    voices.push_back({voice.identifier, std::string(voice.languages, end)});
  }
  return ChooseVoice(locale, voices);
}

}  // namespace voxira
