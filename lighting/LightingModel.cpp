#include "lighting/LightingModel.h"

#include <set>
#include <unordered_map>

#include "device/DeviceTask.h"
#include "device/ProtocolFamily.h"
#include "model/LightRows.h"
#include "model/ProtocolInputs.h"
#include "model/LightCapability.h"
#include "lighting/LightingHost.h"
#include "store/KeyLightSets.h"
#include "store/SQLiteAutoTransaction.h"
#include "store/SettingsStore.h"

namespace {

constexpr int kRed = 0x0000FF;

}  // namespace

LightingModel::LightingModel(SettingsStore& store, LightingHost& host) : m_store(store), m_host(host) {}

bool LightingModel::MakeCurrent(int mode) {
  if (!m_store.DbSetCurrentLight(kLightProfile, mode)) return false;
  m_currentMode = mode;
  TakeCapabilities();
  return true;
}

void LightingModel::TakeCapabilities() {
  LightSetting light;
  m_capabilities = m_store.DbGetLight(kLightProfile, m_currentMode, light) ? light.config_func : 0;
  m_musicLight = (m_capabilities & LightCapability::PerKeyColours) == 0 &&
                 (m_capabilities & LightCapability::Music) != 0;
  m_screenLight = (m_capabilities & LightCapability::PerKeyColours) == 0 && !m_musicLight &&
                  (m_capabilities & LightCapability::Screen) != 0;
}

bool LightingModel::RowsComplete(const DeviceFeatures& features) {
  std::vector<LightSetting> rows;
  m_store.DbListLights(kLightProfile, rows);
  std::set<int> stored;
  bool anyCurrent = false;
  for (const auto& row : rows) {
    stored.insert(row.mode);
    anyCurrent = anyCurrent || row.status == 1;
  }
  for (const auto& entry : features.light_modes) {
    if (stored.count(entry.mode) == 0) return false;
  }
  return anyCurrent || stored.empty();
}

bool LightingModel::EnsureLightRows(const DeviceFeatures& features, int deviceType) {
  m_deviceType = deviceType;
  bool added = false;
  // Checked first without a write transaction, so that loading the rows
  // neither waits for another program's write nor needs a writable file.
  if (!RowsComplete(features)) {
    // One transaction: a first use cut short leaves no rows at all, and
    // two programs starting at once do not both add them.
    SQLiteAutoTransaction transaction(&m_store);
    std::vector<LightSetting> rows;
    if (transaction.Failed() || m_store.DbListLights(kLightProfile, rows) < 0) transaction.Fail();
    std::set<int> stored;
    bool anyCurrent = false;
    for (const auto& row : rows) {
      stored.insert(row.mode);
      anyCurrent = anyCurrent || row.status == 1;
    }
    for (const auto& entry : features.light_modes) {
      if (transaction.Failed()) break;
      if (stored.count(entry.mode) != 0) continue;
      LightSetting light;
      light.profile = kLightProfile;
      light.name = entry.name;
      light.mode = entry.mode;
      light.brightness = features.default_brightness;
      light.speed = features.default_speed;
      light.direction = TraitsOfDeviceType(deviceType).defaultDirection;
      light.colorful = 1;
      light.colorindex = 0;
      light.color_value = kRed;
      light.config_func = entry.attribute;
      if (m_store.DbAddLight(light) <= 0) transaction.Fail();
      stored.insert(entry.mode);
      added = true;
    }
    if (!anyCurrent && !stored.empty() && !transaction.Failed()) {
      const int mode = stored.count(features.default_mode) != 0 ? features.default_mode : *stored.begin();
      if (!m_store.DbSetCurrentLight(kLightProfile, mode)) transaction.Fail();
    }
    if (!transaction.End()) added = false;
  }
  m_currentMode = m_store.DbGetCurrentLightMode(kLightProfile);
  TakeCapabilities();
  // A music or screen mode that is current from the last run starts its
  // stream as if it had just been selected.
  if (m_musicLight || m_screenLight) m_host.QueueTask(DeviceTask::StartLightStream);
  return added;
}

void LightingModel::QueueLightingWrite(bool onlyWhenIdle, bool waitDialog, bool newMode) {
  // A write that is already running has read the row before this change:
  // only one that has not started yet will carry it.
  if (onlyWhenIdle && m_host.IsLightWriteWaiting()) return;
  m_host.QueueTask(newMode ? DeviceRequest::NewLightMode() : DeviceRequest(DeviceTask::WriteLighting));
  if (waitDialog) m_host.ShowWaitDialog();
}

bool LightingModel::CurrentSetting(LightSetting& light) const {
  return m_store.DbGetLight(kLightProfile, m_currentMode, light);
}

bool LightingModel::Setting(int mode, LightSetting& light) const {
  return m_store.DbGetLight(kLightProfile, mode, light);
}

std::vector<LightSetting> LightingModel::Settings() const {
  std::vector<LightSetting> rows;
  m_store.DbListLights(kLightProfile, rows);
  return rows;
}

bool LightingModel::SelectLightMode(int mode) {
  if (!MakeCurrent(mode)) return false;
  ResendCurrentMode();
  return true;
}

void LightingModel::ResendCurrentMode() {
  if (m_musicLight || m_screenLight) {
    m_host.QueueTask(DeviceTask::StartLightStream);
    return;
  }
  QueueLightingWrite(false, true, true);
}

bool LightingModel::UpdateLightParameter(LightParameter field, int value, bool direct, bool waitDialog) {
  LightSetting light;
  if (!m_store.DbGetLight(kLightProfile, m_currentMode, light)) return false;
  bool onlyWhenIdle = true;
  bool send = true;
  switch (field) {
    case LightParameter::Brightness:
      light.brightness = value;
      break;
    case LightParameter::Speed:
      light.speed = value;
      break;
    case LightParameter::Direction:
      light.direction = value;
      break;
    case LightParameter::ColourIndex:
      light.colorindex = value;
      if (!TraitsOfDeviceType(m_deviceType).hearsPresetNumber) {
        // This family's light command has no preset number: a preset is
        // sent as the mode's colour, the first one as the multicolour
        // effect, so that the keyboard shows the preset the page shows.
        light.colorful = value == 0 ? 1 : 0;
        if (value != 0) light.color_value = static_cast<int>(PresetColourValue(value));
      }
      break;
    case LightParameter::Colourful:
      light.colorful = value != 0 ? 1 : 0;
      if (!light.colorful && direct) light.color_value = kRed;
      onlyWhenIdle = false;
      break;
    case LightParameter::ColourValue:
      // Choosing a colour ends the multicolour effect.  In a per-key mode
      // the colour is only the brush of the key editor.
      light.color_value = value;
      light.colorful = 0;
      send = (light.config_func & LightCapability::PerKeyColours) == 0;
      onlyWhenIdle = false;
      break;
  }
  if (!m_store.DbUpdateLight(kLightProfile, m_currentMode, light)) return false;
  if (send) QueueLightingWrite(onlyWhenIdle || !waitDialog, waitDialog);
  return true;
}

int LightingModel::ShownScheme() const { return m_shownScheme; }

bool LightingModel::SaveKeyColours() {
  if ((m_capabilities & LightCapability::PerKeyColours) == 0) return false;
  // The picture shows one scheme's colours; they are that scheme's alone.
  const int lightId = kUserKeyLightId + ShownScheme();
  std::vector<KeyLight> rows;
  for (const auto& colour : m_host.PictureColours()) {
    KeyLight row;
    row.profile = kLightProfile;
    row.light_id = lightId;
    row.key_code = static_cast<int>(colour.code);
    row.key_rgb = static_cast<int>(colour.rgb);
    rows.push_back(row);
  }
  const std::size_t count = rows.size();
  if (ReplaceKeyLightSet(m_store, lightId, rows) != static_cast<int>(count)) return false;
  m_host.QueueTask(DeviceTask::WriteKeyLights);
  m_host.ShowWaitDialog();
  return true;
}

void LightingModel::ShowColourScheme(int scheme) {
  m_shownScheme = scheme >= 0 && scheme <= 2 ? scheme : 0;
  m_host.QueueTask(DeviceRequest::ColourScheme(m_shownScheme));
  ShowSchemeColours(m_shownScheme);
}

bool LightingModel::ChooseColourScheme(int scheme) {
  if (!(CurrentCapabilities() & LightCapability::PerKeyColours)) return false;
  ShowColourScheme(scheme);
  return true;
}

void LightingModel::ShowSchemeColours(int scheme) {
  std::vector<KeyLight> rows;
  ListSchemeKeyLights(m_store, scheme, rows);
  std::unordered_map<int, int> stored;
  for (const auto& row : rows) stored[row.key_code] = row.key_rgb;
  auto colours = m_host.PictureColours();
  for (auto& colour : colours) {
    const auto found = stored.find(static_cast<int>(colour.code));
    colour.rgb = found == stored.end() ? 0 : static_cast<std::uint32_t>(found->second);
  }
  m_host.SetPictureColours(colours);
}

std::vector<LightModeEntry> LightingModel::OfferedModes(const std::vector<LightModeEntry>& catalogue,
                                                        int connectionMode) {
  std::vector<LightModeEntry> offered;
  for (const auto& entry : catalogue) {
    if (connectionMode != 0 && entry.attribute == LightCapability::Music) continue;
    offered.push_back(entry);
  }
  return offered;
}

bool LightingModel::PaintsHostDriven(int deviceType, bool lightPageShown, bool windowVisible) const {
  return (m_musicLight || m_screenLight) && TraitsOfDeviceType(deviceType).streamsLiveColours && lightPageShown && windowVisible;
}
