#include "app/service/ServiceTexts.h"

#include "store/ImportReport.h"

std::wstring ServiceTexts::Say(int id, const std::vector<std::wstring>& values) const {
  return FillPlaceholders(shown ? shown(id) : std::wstring(), values);
}
