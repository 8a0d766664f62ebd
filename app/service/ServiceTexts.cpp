#include "app/service/ServiceTexts.h"

std::wstring ServiceTexts::Say(int id, const std::vector<std::wstring>& values) const {
  std::wstring text = shown ? shown(id) : std::wstring();
  std::size_t from = 0;
  for (const std::wstring& value : values) {
    const std::size_t at = text.find(L"%s", from);
    if (at == std::wstring::npos) break;
    text.replace(at, 2, value);
    from = at + value.size();
  }
  return text;
}
