#include "store/MacroItems.h"

#include "store/ExchangeFile.h"
#include "store/SettingsStore.h"
#include "support/XmlDocument.h"

void AddMacroItems(XmlDocument& document, const std::vector<MacroEvent>& events) {
  for (const MacroEvent& event : events) {
    document.AddElement(L"item");
    document.SetAttribute(L"desc", event.desc);
    document.SetAttribute(L"type", event.type);
    document.SetAttribute(L"value", event.value);
    document.SetAttribute(L"delay_time", event.delay_time);
  }
}

bool ReadMacroItems(XmlDocument& document, int maxEvents, std::vector<MacroEvent>& events) {
  events.clear();
  while (document.FindElement(L"item")) {
    if (static_cast<int>(events.size()) >= maxEvents) return false;
    MacroEvent event;
    event.record_index = static_cast<int>(events.size());
    event.desc = document.GetAttribute(L"desc");
    event.type = ParseDecimal(document.GetAttribute(L"type"));
    event.value = ParseDecimal(document.GetAttribute(L"value"));
    event.delay_time = ParseDecimal(document.GetAttribute(L"delay_time"));
    events.push_back(std::move(event));
  }
  return true;
}

bool StoreMacroEvents(SettingsStore& store, int macroId, std::vector<MacroEvent> events) {
  for (MacroEvent& event : events) {
    event.macro_id = macroId;
    if (store.DbAddMacroEvent(event) == 0) return false;
  }
  return true;
}
