#include "app/KeyFunctionItems.h"

#include "model/KeyFunctionCatalog.h"

std::vector<KeyFuncItemInfo> KeyFunctionItems() {
  std::vector<KeyFuncItemInfo> items;
  const std::vector<KeyFunctionEntry>& catalogue = KeyFunctionCatalog();
  items.reserve(catalogue.size());
  for (const KeyFunctionEntry& entry : catalogue) {
    items.push_back({entry.code, entry.label, entry.icon, CRect(entry.left, entry.top, entry.right, entry.bottom)});
  }
  return items;
}
