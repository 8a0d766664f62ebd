#include "app/pages/Page.h"

#include "app/Language.h"

std::wstring Page::Text(int id) const { return GetLanguageString(kLanguageSection, id); }
