// The home page's foot in the language in force: the version number in the
// language's words, and the program's own copyright line in the language's
// words with config.xml's years, while a vendor's line stays as written.
#include <gtest/gtest.h>

#include "app/pages/FooterLines.h"

namespace {

constexpr wchar_t kEnglish[] = L"Copyright \u00a9 %s the Kestrel developers";
constexpr wchar_t kTurkish[] = L"Telif hakk\u0131 \u00a9 %s Kestrel geli\u015ftiricileri";

}  // namespace

TEST(FooterLinesTest, TheVersionIsInTheLanguagesWords) {
  EXPECT_EQ(VersionLine(L"S\u00fcr\u00fcm %s", L"0.1.0"), L"S\u00fcr\u00fcm 0.1.0");
  EXPECT_EQ(VersionLine(L"", L"0.1.0"), L"0.1.0");
}

TEST(FooterLinesTest, TheProgramsOwnCopyrightLineIsTranslatedWithItsYears) {
  const struct {
    const wchar_t* info;
    const wchar_t* shown;
  } cases[] = {
      {L"Copyright \u00a9 2026 the Kestrel developers", L"Telif hakk\u0131 \u00a9 2026 Kestrel geli\u015ftiricileri"},
      {L"Copyright \u00a9 2024-2026 the Kestrel developers",
       L"Telif hakk\u0131 \u00a9 2024-2026 Kestrel geli\u015ftiricileri"},
      // A vendor's own line: no language file knows its words.
      {L"Copyright \u00a9 2026 ACME Keyboards", L"Copyright \u00a9 2026 ACME Keyboards"},
      {L"All rights reserved", L"All rights reserved"},
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(CopyrightLine(c.info, kEnglish, kTurkish), c.shown);
  // A language file without the line leaves it as config.xml has it.
  EXPECT_EQ(CopyrightLine(cases[0].info, kEnglish, L""), cases[0].info);
}
