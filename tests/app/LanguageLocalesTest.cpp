// The language at start-up and the texts it shows, for users in several
// countries: the first run picks and stores a language, the second uses the
// stored one, and every text read is the language's own or English, never
// empty.  One row runs under an 8-bit Turkish locale, generated for the test
// with localedef, reading a language file written in that code set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/AppContext.h"
#include "app/Language.h"
#include "app/Registry.h"
#include "app/Startup.h"
#include "platform/TextConvert.h"
#include "support/XmlEncoding.h"
#include "tests/app/AppFixture.h"

namespace {

constexpr int kProfileWord = 65;
constexpr int kImport = 26;  // "İçe aktar" in Turkish: three letters outside Latin-1

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class LanguageLocales : public AppFixture {
 protected:
  static void SetUpTestSuite() {
    s_folder = new TempFolder;
    // A locale this machine need not have installed: tr_TR in ISO-8859-9.
    const std::string command = "localedef -i tr_TR -f ISO-8859-9 " + s_folder->Path("tr_TR.ISO-8859-9") +
                                " >/dev/null 2>&1";
    s_haveLatin5 = std::system(command.c_str()) == 0;

    // The shipped texts, with Turkish re-encoded in that 8-bit code set.
    const std::string shipped = KESTREL_RUNTIME_DIR "/language/";
    std::filesystem::create_directories(s_folder->Path("latin5"));
    std::filesystem::copy_file(shipped + "1033.lan", s_folder->Path("latin5/1033.lan"));
    bool lossy = false;
    const std::string turkish =
        xml::EncodeText(*xml::EncodingFromName(L"ISO-8859-9"),
                        platform::FromUtf8(ReadAll(shipped + "1055.lan")), &lossy);
    std::ofstream(s_folder->Path("latin5/1055.lan"), std::ios::binary) << turkish;
    s_lossy = lossy;
  }
  static void TearDownTestSuite() {
    delete s_folder;
    s_folder = nullptr;
  }

  static TempFolder* s_folder;
  static bool s_haveLatin5;
  static bool s_lossy;
  ScopedEnv m_ctype{"LC_CTYPE", std::nullopt};
};

TempFolder* LanguageLocales::s_folder = nullptr;
bool LanguageLocales::s_haveLatin5 = false;
bool LanguageLocales::s_lossy = false;

TEST_F(LanguageLocales, FirstAndSecondRunByLocale) {
  ASSERT_TRUE(s_haveLatin5) << "localedef could not build tr_TR.ISO-8859-9";
  ASSERT_FALSE(s_lossy) << "the Turkish texts do not fit ISO-8859-9";
  const std::wstring shipped = platform::FromUtf8(KESTREL_RUNTIME_DIR "/language/");
  const std::wstring latin5 = platform::FromUtf8(s_folder->Path("latin5/"));
  struct Case {
    const char* locale;
    bool latin5Files;
    int language;                 // in use on both runs, and stored by the first
    const wchar_t* profileWord;   // text 65
    const wchar_t* import;        // text 26
  };
  const Case cases[] = {
      {"en_US.UTF-8", false, 1033, L"Profile", L"Import"},
      {"en_GB.UTF-8", false, 1033, L"Profile", L"Import"},
      {"de_DE.UTF-8", false, 1031, L"Profil", L"Importieren"},
      {"fr_FR.UTF-8", false, 1036, L"Profil", L"Importer"},
      {"es_ES.UTF-8", false, 3082, L"Perfil", L"Importar"},
      {"zh_CN.UTF-8", false, 2052, L"\u914d\u7f6e\u6587\u4ef6", L"\u5bfc\u5165"},
      {"tr_TR.UTF-8", false, 1055, L"Profil", L"\u0130\u00e7e aktar"},
      {"C", false, 1033, L"Profile", L"Import"},
      {"tr_TR.ISO-8859-9", true, 1055, L"Profil", L"\u0130\u00e7e aktar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    const TempFolder home;
    ScopedEnv config("XDG_CONFIG_HOME", home.Path("config"));
    ScopedEnv lang("LANG", c.locale);
    ScopedEnv locales("LOCPATH", c.latin5Files ? std::optional<std::string>(s_folder->Path()) : std::nullopt);
    const std::wstring folder = c.latin5Files ? latin5 : shipped;

    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(run);
      EXPECT_EQ(StartLanguage(folder), c.language);
      EXPECT_EQ(LanguageId.load(), c.language);
      EXPECT_EQ(ReadStoredLanguage(), c.language);
      EXPECT_EQ(ReadLanguageString(folder, LanguageId, kLanguageSection, kProfileWord), c.profileWord);
      EXPECT_EQ(ReadLanguageString(folder, LanguageId, kLanguageSection, kImport), c.import);
    }
    EXPECT_EQ(ReadAll(home.Path("config/Kestrel/settings.conf")), "LCID=" + std::to_string(c.language) + "\n");
  }
}

TEST_F(LanguageLocales, EightBitFilesFollowTheLocaleCodeSet) {
  ASSERT_TRUE(s_haveLatin5);
  const std::wstring latin5 = platform::FromUtf8(s_folder->Path("latin5/"));
  ScopedEnv locales("LOCPATH", s_folder->Path());
  const struct {
    const char* locale;
    const wchar_t* import;
  } cases[] = {
      {"tr_TR.ISO-8859-9", L"\u0130\u00e7e aktar"},
      // A UTF-8 locale names no 8-bit code set: Windows-1252 is taken.
      {"C.UTF-8", L"\u00dd\u00e7e aktar"},
  };
  for (const auto& c : cases) {
    ScopedEnv all("LC_ALL", c.locale);
    EXPECT_EQ(ReadLanguageString(latin5, 1055, kLanguageSection, kImport), c.import) << c.locale;
  }
}

TEST_F(LanguageLocales, MissingTextsComeFromEnglish) {
  const std::wstring folder = m_temp.WidePath("language/");
  std::filesystem::create_directories(m_temp.Path("language"));
  std::ofstream(m_temp.Path("language/1033.lan")) << "[KB.DIALOG]\n65=Profile\n66=Only English\n";
  std::ofstream(m_temp.Path("language/1055.lan")) << "[KB.DIALOG]\n65=Profil\n66=\n";
  const struct {
    int language, id;
    const wchar_t* expected;
  } cases[] = {
      {1055, 65, L"Profil"},        // the language's own text
      {1055, 66, L"Only English"},  // left empty in Turkish
      {1031, 65, L"Profile"},       // no German file at all
      {1033, 67, L""},              // English lacks it too
      {1055, 67, L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadLanguageString(folder, c.language, kLanguageSection, c.id), c.expected)
        << c.language << " " << c.id;
  }
}

}  // namespace
