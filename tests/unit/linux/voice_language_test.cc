// The choice of espeak-ng voice from the user's locale variables: a table of
// locales against a small list shaped like the library's own, and the same
// choice against the list of the installed library.

#include "speech/linux/voice_language.h"

#include <espeak-ng/espeak_ng.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

namespace voxira {
namespace {

// Puts the locale variables back as the test found them, set or unset, so
// that no test leaves its locale to the tests that run after it.
class SavedLocaleVariables {
 public:
  SavedLocaleVariables() {
    for (Saved& saved : saved_) {
      const char* value = getenv(saved.name);
      if (value != nullptr) saved.value = value;
    }
  }
  ~SavedLocaleVariables() {
    for (const Saved& saved : saved_) {
      if (saved.value) {
        setenv(saved.name, saved.value->c_str(), 1);
      } else {
        unsetenv(saved.name);
      }
    }
  }
  SavedLocaleVariables(const SavedLocaleVariables&) = delete;
  SavedLocaleVariables& operator=(const SavedLocaleVariables&) = delete;

 private:
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  };
  Saved saved_[3] = {{"LC_ALL", {}}, {"LC_MESSAGES", {}}, {"LANG", {}}};
};

// Every test leaves the locale variables as it found them.
class VoiceLanguageTest : public ::testing::Test {
 private:
  SavedLocaleVariables saved_;
};

// A voice's languages packed as espeak-ng packs them: a priority byte before
// each name, a NUL after it, a NUL priority byte at the end.
ListedVoice Voice(const char* identifier, std::vector<std::pair<int, std::string>> languages) {
  ListedVoice voice{identifier, ""};
  for (const auto& [priority, name] : languages) {
    voice.languages += static_cast<char>(priority);
    voice.languages += name;
    voice.languages += '\0';
  }
  voice.languages += '\0';
  return voice;
}

TEST_F(VoiceLanguageTest, ReadsTheFirstSetVariableAsGettextDoes) {
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    const char* want;
  };
  const Case cases[] = {
      {"fr_FR.UTF-8", "de_DE", "pt_BR", "fr_FR.UTF-8"},
      {nullptr, "de_DE", "pt_BR", "de_DE"},
      {"", "", "pt_BR", "pt_BR"},  // an empty variable is passed over
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(MessagesLocale(c.lc_all, c.lc_messages, c.lang), c.want);
  }
}

TEST_F(VoiceLanguageTest, ChoosesTheVoiceOfTheLocalesLanguage) {
  const std::vector<ListedVoice> voices = {
      Voice("gmw/en-029", {{5, "en-029"}, {10, "en"}}),
      Voice("gmw/en", {{2, "en-gb"}, {2, "en"}}),
      Voice("gmw/en-US", {{2, "en-us"}, {3, "en"}}),
      Voice("gmw/de", {{5, "de"}}),
      Voice("mb/mb-fr1", {{1, "fr"}}),  // needs MBROLA, never chosen
      Voice("roa/fr-BE", {{5, "fr-be"}, {8, "fr"}}),
      Voice("roa/fr", {{5, "fr-fr"}, {5, "fr"}}),
      Voice("roa/pt", {{5, "pt"}, {5, "pt-pt"}}),
      Voice("roa/pt-BR", {{5, "pt-br"}, {6, "pt"}}),
      Voice("roa/es", {{5, "es"}}),
      Voice("roa/es-419", {{5, "es-419"}, {6, "es-mx"}}),
      Voice("sit/cmn", {{5, "cmn"}, {5, "zh-cmn"}, {5, "zh"}}),
      Voice("first/xx", {{5, "xx"}}),
      Voice("second/xx", {{5, "xx"}}),
  };
  struct Case {
    const char* locale;
    const char* want;
  };
  const Case cases[] = {
      {"fr_FR.UTF-8", "roa/fr"},
      {"fr_BE", "roa/fr-BE"},
      {"fr_CA.UTF-8", "roa/fr"},  // no voice for the territory: the language
      {"fr", "roa/fr"},
      {"pt_BR", "roa/pt-BR"},
      {"pt_PT.UTF-8", "roa/pt"},
      {"pt", "roa/pt"},  // priority 5 beats the Brazilian voice's 6
      {"de_AT@euro", "gmw/de"},
      {"de_DE.ISO-8859-15@euro", "gmw/de"},
      {"DE_de", "gmw/de"},  // espeak-ng's names are lower case
      {"en_US.UTF-8", "gmw/en-US"},
      {"en_AU", "gmw/en"},  // the lowest priority number for "en"
      {"es_MX", "roa/es-419"},
      {"zh_CN.UTF-8", "sit/cmn"},
      {"xx_YY", "first/xx"},  // on a tie, the first voice listed
      {"C", "en"},
      {"C.UTF-8", "en"},
      {"POSIX", "en"},
      {"", "en"},
      {"tlh_QO", "en"},  // a language espeak-ng does not have
      {".UTF-8", "en"},
      {"_", "en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(ChooseVoice(c.locale, voices), c.want);
  }
  EXPECT_EQ(ChooseVoice("fr_FR", {}), "en");
}

// The wrapper unpacks the installed library's own list.
TEST_F(VoiceLanguageTest, ChoosesFromTheInstalledLibrarysVoices) {
  espeak_ng_InitializePath(nullptr);
  espeak_ng_ERROR_CONTEXT context = nullptr;
  ASSERT_EQ(espeak_ng_Initialize(&context), ENS_OK);
  espeak_ng_ClearErrorContext(&context);
  struct Case {
    const char* lang;
    const char* want;
  };
  const Case cases[] = {
      {"fr_FR.UTF-8", "roa/fr"},
      {"pt_BR", "roa/pt-BR"},
      {"de_AT@euro", "gmw/de"},
      // No language to choose for: the voice's file, with no list made.
      {"C", "gmw/en"},
      {"C.UTF-8", "gmw/en"},
      {"POSIX", "gmw/en"},
      {"", "gmw/en"},
  };
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(VoiceForUserLanguage(), c.want);
  }
  // The file holds the voice that "en" finds through the list.
  ASSERT_EQ(espeak_ng_SetVoiceByName("en"), ENS_OK);
  const std::string by_language = espeak_GetCurrentVoice()->name;
  ASSERT_EQ(espeak_ng_SetVoiceByName("gmw/en"), ENS_OK);
  EXPECT_EQ(espeak_GetCurrentVoice()->name, by_language);
  espeak_ng_Terminate();
}

// The helper itself: a set variable gets its value back, an unset one is
// unset again, an empty one stays empty.
TEST_F(VoiceLanguageTest, LeavesTheLocaleVariablesAsItFoundThem) {
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  unsetenv("LC_MESSAGES");
  setenv("LANG", "", 1);
  {
    const SavedLocaleVariables saved;
    unsetenv("LC_ALL");
    setenv("LC_MESSAGES", "fr_FR", 1);
    setenv("LANG", "pt_BR", 1);
  }
  ASSERT_NE(getenv("LC_ALL"), nullptr);
  EXPECT_STREQ(getenv("LC_ALL"), "de_DE.UTF-8");
  EXPECT_EQ(getenv("LC_MESSAGES"), nullptr);
  ASSERT_NE(getenv("LANG"), nullptr);
  EXPECT_STREQ(getenv("LANG"), "");
}

}  // namespace
}  // namespace voxira
