#include "model/NameRules.h"

#include <gtest/gtest.h>

namespace {

TEST(NameRules, UniqueNamesTakeTheFirstFreeNumber) {
  EXPECT_EQ(MakeUniqueName(L"Profile", {}), L"Profile 1");
  EXPECT_EQ(MakeUniqueName(L"Profile", {L"Profile 1", L"Profile 2"}), L"Profile 3");
  EXPECT_EQ(MakeUniqueName(L"Profile", {L"Profile 2", L"profile 1"}), L"Profile 1") << "case-sensitive";
  std::vector<std::wstring> all;
  for (int i = 1; i <= 1000; ++i) all.push_back(L"M " + std::to_wstring(i));
  EXPECT_EQ(MakeUniqueName(L"M", all), L"M 1000");
}

TEST(NameRules, BlockedWordsMatchAnywhereInAnyCase) {
  const std::vector<std::wstring> blocked = {L"bad", L"\u00e7irkin"};
  EXPECT_TRUE(IsBlockedName(L"My BAD profile", blocked));
  EXPECT_TRUE(IsBlockedName(L"xBadx", blocked));
  EXPECT_FALSE(IsBlockedName(L"Good", blocked));
  EXPECT_FALSE(IsBlockedName(L"bad", {}));
  EXPECT_TRUE(IsBlockedName(L"fuckup", DefaultBlockedWords()));
  for (const auto& word : DefaultBlockedWords()) EXPECT_TRUE(IsBlockedName(word, DefaultBlockedWords()));
}

TEST(NameRules, DisplayNamesTranslateTheStoredPrefix) {
  struct Case {
    std::wstring stored;
    int language;
    std::wstring expected;
  };
  const Case profiles[] = {
      {L"Profil 2", 1033, L"Profile 2"},   {L"Profile 2", 1055, L"Profil 2"},
      {L"Profil 2", 1055, L"Profil 2"},    {L"Profiles", 1033, L"Profiles"},
      {L"Profile 2", 1033, L"Profile 2"},  {L"Games", 1033, L"Games"},
      {L"Prof", 1033, L"Prof"},            {L"Profil 1000", 1033, L"Profile 1000"},
      // Only the exact shape of a generated name is the program's: a name
      // the user typed stays as typed, also when it starts with the word.
      {L"Profile of Ali", 1055, L"Profile of Ali"}, {L"Profil of Ali", 1033, L"Profil of Ali"},
      {L"Profil", 1033, L"Profil"},        {L"Profile 3x", 1055, L"Profile 3x"},
      {L"Profile  3", 1055, L"Profile  3"}, {L"Profile 03", 1055, L"Profile 03"},
      {L"Profile 3 - 1", 1055, L"Profile 3 - 1"}, {L"Profile 12345", 1055, L"Profile 12345"},
      {L"Profile ", 1055, L"Profile "},
  };
  for (const auto& c : profiles) {
    const std::wstring word = c.language == 1033 ? L"Profile" : L"Profil";
    EXPECT_EQ(ProfileDisplayName(c.stored, c.language, word), c.expected);
  }
  EXPECT_EQ(MacroDisplayName(L"Makro 2", 1033, L"Macro"), L"Macro 2");
  EXPECT_EQ(MacroDisplayName(L"Macro 2", 1055, L"Makro"), L"Makro 2");
  EXPECT_EQ(MacroDisplayName(L"Macro 2", 1033, L"Macro"), L"Macro 2");
  EXPECT_EQ(MacroDisplayName(L"Mak", 1033, L"Macro"), L"Mak");
  EXPECT_EQ(MacroDisplayName(L"Makrofon", 1033, L"Macro"), L"Makrofon");
  EXPECT_EQ(MacroDisplayName(L"Macro for Ali", 1055, L"Makro"), L"Macro for Ali");
  EXPECT_EQ(MacroDisplayName(L"Makro 7 copy", 1033, L"Macro"), L"Makro 7 copy");
}

TEST(NameRules, GeneratedNamesOfEveryShippedLanguageShowInTheLanguageInForce) {
  struct Case {
    std::wstring stored;
    int language;
    std::wstring word;
    std::wstring expected;
  };
  const Case profiles[] = {
      {L"Perfil 2", 1031, L"Profil", L"Profil 2"},
      {L"\u914d\u7f6e\u6587\u4ef6 3", 1033, L"Profile", L"Profile 3"},
      {L"Profile 4", 2052, L"\u914d\u7f6e\u6587\u4ef6", L"\u914d\u7f6e\u6587\u4ef6 4"},
      {L"Profil 5", 3082, L"Perfil", L"Perfil 5"},
      {L"Perfil de Ana", 1033, L"Profile", L"Perfil de Ana"},
  };
  for (const auto& c : profiles) EXPECT_EQ(ProfileDisplayName(c.stored, c.language, c.word), c.expected);
  const Case macros[] = {
      {L"Makro 2", 1036, L"Macro", L"Macro 2"},
      {L"\u5b8f 6", 1031, L"Makro", L"Makro 6"},
      {L"Macro 7", 2052, L"\u5b8f", L"\u5b8f 7"},
      {L"\u5b8f", 1033, L"Macro", L"\u5b8f"},
  };
  for (const auto& c : macros) EXPECT_EQ(MacroDisplayName(c.stored, c.language, c.word), c.expected);
}

TEST(NameRules, OneCheckForEveryGivenName) {
  const std::vector<std::wstring> blocked = {L"bad"};
  const std::vector<std::wstring> taken = {L"Work", L"Profil 2", L"Profile 2"};
  const std::wstring longest(kMaxNameLength, L'x');
  // Characters, not bytes: 32 Turkish letters are 64 bytes of UTF-8.
  const std::wstring turkish(kMaxNameLength, L'\u011f');
  struct Case {
    std::wstring name;
    std::wstring shown;
    NameProblem expected;
  };
  const Case cases[] = {
      {L"Games", L"Games", NameProblem::None},
      {L"", L"", NameProblem::Empty},
      {L"   ", L"   ", NameProblem::Empty},
      {L" \u00A0\u3000 ", L" \u00A0\u3000 ", NameProblem::Empty},
      {L"  Games ", L"  Games ", NameProblem::None},
      {L" Work", L" Work", NameProblem::Taken},
      {L"Two\nlines", L"Two\nlines", NameProblem::ControlCharacter},
      // Shown backwards ("Evil\u202Etxt.exe" reads as "Evilexe.txt"), or
      // steering the terminal that lists it.
      {L"Evil\u202Etxt.exe", L"Evil\u202Etxt.exe", NameProblem::ControlCharacter},
      {L"Iso\u2067late", L"Iso\u2067late", NameProblem::ControlCharacter},
      {L"Mark\u200F", L"Mark\u200F", NameProblem::ControlCharacter},
      {L"Clear\x1B[2J", L"Clear\x1B[2J", NameProblem::ControlCharacter},
      {L"Next\u2028line", L"Next\u2028line", NameProblem::ControlCharacter},
      {L"Csi\u009B", L"Csi\u009B", NameProblem::ControlCharacter},
      // Right-to-left letters themselves are text.
      {L"\u05E9\u05DC\u05D5\u05DD", L"\u05E9\u05DC\u05D5\u05DD", NameProblem::None},
      {L"A bad name", L"A bad name", NameProblem::Blocked},
      {longest, longest, NameProblem::None},
      {turkish, turkish, NameProblem::None},
      {longest + L"x", longest + L"x", NameProblem::TooLong},
      {turkish + L"\u011f", turkish + L"\u011f", NameProblem::TooLong},
      {L"A very long profile name indeed", L"A very long profile name indeed", NameProblem::None},
      {L"Work", L"Work", NameProblem::Taken},
      {L"work", L"work", NameProblem::None},
      // Stored "Profile 2" shows as "Profil 2" under Turkish: typing either
      // would give a second "Profil 2" in the list.
      {L"Profile 2", L"Profil 2", NameProblem::Taken},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckName(c.name, c.shown, blocked, taken), c.expected) << c.name.size();
}

TEST(NameRules, NamesFromOutsideFitAndStayUnique) {
  const std::wstring longName = L"A profile exported from another computer.xml";
  struct Case {
    std::wstring wanted;
    std::vector<std::wstring> taken;
    std::wstring expected;
  };
  const Case cases[] = {
      {L"Games", {}, L"Games"},
      {L"Games", {L"Games"}, L"Games - 2"},
      {L"Games", {L"Games", L"Games - 2"}, L"Games - 3"},
      {L"Tab\there", {}, L"Tab here"},
      {L"Evil\u202Etxt.exe", {}, L"Eviltxt.exe"},
      {L"\u2066Wrapped\u2069 \u200Ename", {}, L"Wrapped name"},
      {L"Clear\x1B[2J", {}, L"Clear [2J"},
      {std::wstring(10000, L'z'), {}, std::wstring(kMaxNameLength, L'z')},
      {longName, {}, L"A profile exported from another"},
      {longName, {L"A profile exported from another"}, L"A profile exported from anot - 2"},
  };
  for (const Case& c : cases) {
    const std::wstring name = UniqueName(c.wanted, c.taken);
    EXPECT_EQ(name, c.expected) << c.wanted.size();
    EXPECT_LE(name.size(), static_cast<size_t>(kMaxNameLength));
  }
  // Generated names fit as well: the base gives way to the number.
  const std::wstring longest(kMaxNameLength, L'y');
  EXPECT_EQ(MakeUniqueName(longest, {}), std::wstring(kMaxNameLength - 2, L'y') + L" 1");
}

}  // namespace
