// What a screen reader says about a key of the picture: its colour as a
// word on the light page, its name and function on the key pages, in the
// language in force.
#include <gtest/gtest.h>

#include "app/AppContext.h"
#include "app/KeySpeech.h"

namespace {

struct ColourCase {
  COLORREF colour;  // red in the low byte
  int language;
  const wchar_t* words;
};

class KeySpeechTest : public ::testing::Test {
 protected:
  void TearDown() override { LanguageId = m_before; }
  int m_before = LanguageId.load();
};

TEST_F(KeySpeechTest, ColoursReadAsTheNearestWordInTheLanguageInForce) {
  const ColourCase cases[] = {
      {0x0000FF, 1033, L"red"},     {0x00FF00, 1033, L"green"},  {0xFF0000, 1033, L"blue"},
      {0x00FFFF, 1033, L"yellow"},  {0x0080FF, 1033, L"orange"}, {0xFFFF00, 1033, L"cyan"},
      {0xFF0080, 1033, L"purple"},  {0x8000FF, 1033, L"pink"},   {0xFFFFFF, 1033, L"white"},
      {0xE0E0F0, 1033, L"white"},   {0x000000, 1033, L"off"},    {0x000008, 1033, L"off"},
      {0x0000FF, 1055, L"kırmızı"}, {0xFF0000, 1055, L"mavi"},   {0x000000, 1055, L"kapalı"},
  };
  for (const ColourCase& c : cases) {
    LanguageId = c.language;
    EXPECT_EQ(ColourWords(c.colour), c.words) << std::hex << c.colour << " in " << std::dec << c.language;
  }
}

TEST_F(KeySpeechTest, AKeySaysItsFunctionOnTheKeyPagesAndItsColourOnTheLightPage) {
  LanguageId = 1033;
  KEY_INFO key;
  key.label = L"CapsLk";
  key.description = L"Caps Lock";
  key.colour = 0x0000FF;
  // Nothing assigned: nothing to say beyond the name.
  EXPECT_EQ(SpeakKey(key, kKeyboardModeAssign), L"");
  key.tip1 = L"Key function";
  key.tip2 = L"Mute";
  EXPECT_EQ(SpeakKey(key, kKeyboardModeAssign), L"Caps Lock: Mute");
  EXPECT_EQ(SpeakKey(key, kKeyboardModeCustom), L"red");
  LanguageId = 1036;
  EXPECT_EQ(SpeakKey(key, kKeyboardModeAssign), L"Caps Lock : Mute");
}

}  // namespace
