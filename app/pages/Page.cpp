#include "app/pages/Page.h"

#include "app/Language.h"
#include "toolkit/core/ControlNotify.h"

bool Page::AcceptsCode(unsigned id, unsigned code) const {
  (void)id;
  return code == CN_CLICK;
}

std::wstring Page::Text(int id) const { return GetLanguageString(kLanguageSection, id); }
