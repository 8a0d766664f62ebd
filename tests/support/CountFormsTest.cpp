#include <gtest/gtest.h>

#include "support/CountForms.h"

namespace {

constexpr int kEnglish = 1033, kBritish = 2057, kGerman = 1031, kFrench = 1036, kSpanish = 3082,
              kTurkish = 1055, kChinese = 2052;

TEST(CountForms, EachLanguageTakesItsPluralFormAndWritesItsDigits) {
  const struct {
    int language;
    long long count;
    const wchar_t* text;
    const wchar_t* shown;
  } cases[] = {
      {kEnglish, 1, L"%s key was left|%s keys were left", L"1 key was left"},
      {kEnglish, 0, L"%s key was left|%s keys were left", L"0 keys were left"},
      {kBritish, 2, L"%s key was left|%s keys were left", L"2 keys were left"},
      {kEnglish, 12345, L"%s key|%s keys", L"12,345 keys"},
      {kGerman, 1, L"%s Taste|%s Tasten", L"1 Taste"},
      {kGerman, 1234, L"%s Taste|%s Tasten", L"1.234 Tasten"},
      {kFrench, 0, L"%s touche|%s touches", L"0 touche"},
      {kFrench, 1, L"%s touche|%s touches", L"1 touche"},
      {kFrench, 2, L"%s touche|%s touches", L"2 touches"},
      {kFrench, 1234567, L"%s touche|%s touches", L"1\u202F234\u202F567 touches"},
      {kSpanish, 1, L"%s tecla|%s teclas", L"1 tecla"},
      {kSpanish, 1234, L"%s tecla|%s teclas", L"1234 teclas"},
      {kSpanish, 12345, L"%s tecla|%s teclas", L"12.345 teclas"},
      {kTurkish, 1, L"%s tuş", L"1 tuş"},
      {kTurkish, 5, L"%s tuş", L"5 tuş"},
      {kTurkish, 1000, L"%s tuş", L"1.000 tuş"},
      {kChinese, 3, L"%s 个按键", L"3 个按键"},
      {kChinese, 1000, L"%s 个按键", L"1,000 个按键"},
      // A text written with one form serves every count.
      {kGerman, 3, L"Tasten: %s", L"Tasten: 3"},
      {kEnglish, -1200, L"%s", L"-1,200"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CountText(c.text, c.language, c.count), c.shown) << c.language << " " << c.count;
  }
}

TEST(CountForms, EachLanguageWritesAPercentageItsWay) {
  const struct {
    int language;
    long long percent;
    const wchar_t* shown;
  } cases[] = {
      {kEnglish, 100, L"100%"}, {kChinese, 125, L"125%"},      {kGerman, 150, L"150\u00A0%"},
      {kFrench, 200, L"200\u00A0%"}, {kSpanish, 100, L"100\u00A0%"}, {kTurkish, 100, L"%100"},
      {kBritish, 5, L"5%"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatPercent(c.language, c.percent), c.shown) << c.language;
}

}  // namespace
