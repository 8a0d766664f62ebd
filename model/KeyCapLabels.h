#pragma once
// The words printed on the keys of the keyboard picture in the language in
// force.  The device description labels its keys as US keyboards print them
// ("Backspace", "PgUp", "Ctrl"); keyboards sold for another language print
// their own words on the same keys ("Rücktaste", "Bild↑", "Strg").  A
// language file gives a cap's word where its keyboards print another than
// English; where it gives the English word (or none), the description's own
// label stays.  Letters, digits, F-keys and symbols are the same everywhere
// and have no text.  The skin builder draws one keyboard picture per
// language whose caps differ, named by LanguagePictureName; the window
// shows that picture when there is one.  Pure; any thread.
#include <cstdint>
#include <string>

#include "model/KeyNames.h"

struct KeyItem;

// The language text of the word on the cap of HID usage `code`; 0 for a
// key whose cap reads the same in every language.
int KeyCapTextId(std::uint32_t code);

// What `key`'s cap reads in the language `shown` looks up, with `english`
// the lookup in the English file.
std::wstring KeyCapLabel(const KeyItem& key, const TextLookup& shown, const TextLookup& english);

// The picture of the layout image `image` for `languageId`: "K87.png" is
// "K87.1031.png" in German.
std::wstring LanguagePictureName(const std::wstring& image, int languageId);
