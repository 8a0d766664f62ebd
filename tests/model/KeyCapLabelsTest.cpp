// The words on the keyboard picture's caps: a language's own word where its
// keyboards print another than English, the description's label where the
// language gives the English word or none, and letters, F-keys and caps
// drawn as pictures as they are.
#include <gtest/gtest.h>

#include <map>

#include "model/KeyCapLabels.h"
#include "model/KeyboardLayout.h"

namespace {

KeyItem Key(std::uint32_t code, const wchar_t* name) {
  KeyItem key;
  key.code = code;
  key.name = name;
  return key;
}

TextLookup Lookup(std::map<int, std::wstring> texts) {
  return [texts = std::move(texts)](int id) {
    const auto found = texts.find(id);
    return found != texts.end() ? found->second : std::wstring();
  };
}

}  // namespace

TEST(KeyCapLabelsTest, ALanguagesOwnWordReplacesTheDescriptionsLabel) {
  const TextLookup english = Lookup({{KeyCapTextId(0x2A), L"Backspace"}, {KeyCapTextId(0xE0), L"Ctrl"},
                                     {KeyCapTextId(0xE6), L"Alt"}, {KeyCapTextId(0x4A), L"Home"}});
  const TextLookup german = Lookup({{KeyCapTextId(0x2A), L"R\u00fccktaste"}, {KeyCapTextId(0xE0), L"Strg"},
                                    {KeyCapTextId(0xE6), L"Alt Gr"}, {KeyCapTextId(0x4A), L"Home"}});
  const struct {
    KeyItem key;
    const wchar_t* german;
  } cases[] = {
      {Key(0x2A, L"Backspace"), L"R\u00fccktaste"},
      {Key(0xE0, L"Ctrl"), L"Strg"},
      {Key(0xE4, L"Ctrl"), L"Strg"},  // both Ctrl keys read the same
      {Key(0xE6, L"Alt"), L"Alt Gr"},
      // The same word as English: the description's own label stays.
      {Key(0x4A, L"Pos 1"), L"Pos 1"},
      // No word in the language (a file without the text): the label stays.
      {Key(0x4C, L"Del"), L"Del"},
      // Letters and F-keys read the same everywhere.
      {Key(0x04, L"A"), L"A"},
      {Key(0x3A, L"F1"), L"F1"},
      // A cap drawn as a picture gets no word.
      {Key(0x2C, L""), L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key.code);
    EXPECT_EQ(KeyCapLabel(c.key, german, english), c.german);
    EXPECT_EQ(KeyCapLabel(c.key, english, english), c.key.name) << "English keeps the description's labels";
  }
}

TEST(KeyCapLabelsTest, ALanguagesPictureIsNamedAfterTheLayoutsImage) {
  EXPECT_EQ(LanguagePictureName(L"k87.png", 1031), L"k87.1031.png");
  EXPECT_EQ(LanguagePictureName(L"boards/k87.v2.png", 3082), L"boards/k87.v2.3082.png");
  EXPECT_EQ(LanguagePictureName(L"k87", 1036), L"k87.1036");
  EXPECT_EQ(LanguagePictureName(L"v1.0/k87", 1036), L"v1.0/k87.1036");
}
