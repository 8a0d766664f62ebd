#include "store/StoreProtocolSource.h"

#include "model/AssignmentType.h"
#include "model/LightRows.h"
#include "store/KeyLightSets.h"
#include "store/SettingsStore.h"

ProtocolSnapshot StoreProtocolSource::Read(const ProtocolInputs& inputs, int parts, int scheme) {
  ProtocolSnapshot snapshot;
  if (parts & StoredPart::KeyAssignments) {
    m_store.DbListKeyAssignments(inputs.profile, inputs.fnLayer, snapshot.assignments);
    for (const KeyAssignment& assignment : snapshot.assignments) {
      if (assignment.macro_type != AssignmentType::Macro || snapshot.macros.count(assignment.macro_value) != 0) continue;
      MacroContent content;
      if (!m_store.DbGetMacro(assignment.macro_value, content.macro)) continue;
      m_store.DbListMacroEvents(assignment.macro_value, content.events);
      snapshot.macros.emplace(assignment.macro_value, std::move(content));
    }
  }
  if (parts & StoredPart::Light) {
    LightSetting light;
    if (m_store.DbGetLight(kLightProfile, inputs.lightMode, light)) snapshot.light = light;
  }
  if (parts & StoredPart::KeyLights) {
    ListSchemeKeyLights(m_store, scheme >= 0 && scheme <= 2 ? scheme : 0, snapshot.keyLights);
  }
  return snapshot;
}
