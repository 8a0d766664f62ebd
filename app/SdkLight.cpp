#include "app/SdkLight.h"

#include <cwchar>
#include <map>
#include <utility>

#include "app/AppContext.h"
#include "app/Language.h"
#include "app/service/KeyboardService.h"
#include "app/SdkLightRequest.h"
#include "app/service/LightRules.h"
#include "device/DeviceTask.h"
#include "device/ReportProtocol.h"
#include "model/LightCapability.h"
#include "lighting/LightDirection.h"
#include "lighting/LightingModel.h"
#include "model/KeyboardLayout.h"
#include "model/LightRows.h"
#include "platform/TextConvert.h"
#include "store/SettingsStore.h"

namespace {

// Light rows are shared by all profiles and kept with profile 1.

// The sixty frames a second clients may expect, whatever the worker's own
// period is.
constexpr long long kFramesPerSecond = 60;

int TextIdOf(const std::wstring& name) {
  wchar_t* end = nullptr;
  const long id = std::wcstol(name.c_str(), &end, 10);
  return id > 0 && id < 100000 ? static_cast<int>(id) : 0;
}

// The keyboard's mode as clients see it: its English name (programs pick
// modes by name, whatever language the window speaks) and what it offers.
sdk::Mode DescribeMode(const LightSetting& row, const DeviceFeatures& features, int deviceType) {
  sdk::Mode mode;
  const int id = TextIdOf(row.name);
  mode.name = platform::ToUtf8(ReadLanguageString(LanguageFolder(), kFallbackLanguage, kLanguageSection, id));
  if (mode.name.empty()) mode.name = platform::ToUtf8(row.name);
  mode.value = row.mode;
  const int caps = row.config_func;
  if (caps & LightCapability::Speed) {
    mode.flags |= sdk::ModeFlag::Speed;
    mode.speedMax = static_cast<std::uint32_t>(SpeedRange(features).highest);
    mode.speed = static_cast<std::uint32_t>(row.speed < 0 ? 0 : row.speed);
  }
  if (caps & LightCapability::Brightness) {
    mode.flags |= sdk::ModeFlag::Brightness;
    mode.brightnessMax = static_cast<std::uint32_t>(BrightnessRange(features).highest);
    mode.brightness = static_cast<std::uint32_t>(row.brightness < 0 ? 0 : row.brightness);
  }
  if (caps & LightCapability::DirectionLeftRight) {
    mode.flags |= sdk::ModeFlag::DirectionLeftRight;
  } else if (caps & LightCapability::DirectionUpDown) {
    mode.flags |= sdk::ModeFlag::DirectionUpDown;
  }
  if (const auto shown = ShownDirection(caps, deviceType, row.direction)) {
    mode.direction = static_cast<std::uint32_t>(*shown);
  }
  if (caps & (LightCapability::ColourRgb | LightCapability::PresetColour)) {
    mode.flags |= sdk::ModeFlag::ModeSpecificColour;
    mode.coloursMin = 1;
    mode.coloursMax = 1;
    mode.colours = {static_cast<std::uint32_t>(row.color_value) & 0xFFFFFF};
    mode.colourMode = sdk::ColourMode::ModeSpecific;
  }
  if (caps & LightCapability::ColourfulSwitch) {
    mode.flags |= sdk::ModeFlag::RandomColour;
    if (row.colorful) mode.colourMode = sdk::ColourMode::Random;
  }
  return mode;
}

}  // namespace

SdkLight::SdkLight(KeyboardService& core, Host host) : m_core(core), m_host(std::move(host)) {}

SdkLight::~SdkLight() { Stop(); }

void SdkLight::Stop() {
  m_server.Stop();
  m_serving = SdkSetting{};
}

void SdkLight::FollowStoredSetting() {
  Follow(ReadSdkSetting());
  // Other programs (kestrelctl sdk status) learn what the server does now.
  m_host.stateChanged();
}

void SdkLight::Follow(const SdkSetting& wanted) {
  m_server.AllowStoredChanges(wanted.storedChanges);
  if (m_server.Running() && wanted.enabled && wanted.port == m_serving.port) return;
  if (m_server.Running()) Stop();
  if (!wanted.enabled) return;
  m_starting = true;
  Refresh();
  m_starting = false;
  sdk::SdkServer::Options options;
  options.port = wanted.port;
  if (m_server.Start(*this, options)) m_serving = wanted;
}

void SdkLight::Refresh() {
  if (!m_server.Running() && !m_starting) return;
  const KeyboardLayout& layout = m_core.Layout();
  const DeviceFeatures& features = m_core.Features();
  std::optional<sdk::Controller> controller;
  std::vector<std::uint32_t> codes;
  std::vector<int> modeIds;
  if (!layout.LightSlots().empty()) {
    sdk::Controller c;
    c.name = platform::ToUtf8(features.keyboard_name.empty() ? DeviceName() : features.keyboard_name);
    c.vendor = "Kestrel";
    c.description = "Keyboard lit through Kestrel";
    c.version = platform::ToUtf8(features.firmware_version);
    c.location = "Kestrel";
    c.zoneName = "Keyboard";
    // The first mode is the clients' own colours; the keyboard's own modes
    // follow, all but those the computer computes (music, screen).
    sdk::Mode direct;
    direct.name = "Direct";
    direct.flags = sdk::ModeFlag::PerLedColour;
    direct.colourMode = sdk::ColourMode::PerLed;
    c.modes.push_back(direct);
    modeIds.push_back(-1);
    std::vector<LightSetting> rows;
    m_core.Store().DbListLights(kLightProfile, rows);
    const int current = m_core.Store().DbGetCurrentLightMode(kLightProfile);
    for (const LightSetting& row : rows) {
      if (row.config_func & LightCapability::HostDriven) continue;
      if (row.mode == current) c.activeMode = static_cast<std::int32_t>(c.modes.size());
      c.modes.push_back(DescribeMode(row, features, m_core.DeviceType()));
      modeIds.push_back(row.mode);
    }
    // One LED a lit key, in the file's order, named by the key.
    std::map<std::uint32_t, std::uint32_t> ledOfCode;
    for (const KeyItem& key : layout.Keys()) {
      if (!layout.HasLightSlot(key.code) || ledOfCode.count(key.code)) continue;
      ledOfCode[key.code] = static_cast<std::uint32_t>(codes.size());
      codes.push_back(key.code);
      c.ledNames.push_back(platform::ToUtf8(key.name));
      c.ledValues.push_back(key.code);
    }
    c.gridRows = static_cast<std::uint32_t>(layout.GridRows());
    c.gridColumns = static_cast<std::uint32_t>(layout.GridColumns());
    for (int r = 0; r < layout.GridRows(); ++r) {
      for (int col = 0; col < layout.GridColumns(); ++col) {
        const int code = layout.GridCell(r, col);
        const auto found = ledOfCode.find(static_cast<std::uint32_t>(code));
        c.matrix.push_back(code == KeyboardLayout::kEmptyCell || found == ledOfCode.end() ? sdk::kNoLed
                                                                                          : found->second);
      }
    }
    c.colours.assign(codes.size(), 0);
    controller = std::move(c);
  }
  std::lock_guard<std::mutex> lock(m_lock);
  m_controller = std::move(controller);
  m_ledCodes = std::move(codes);
  m_modeIds = std::move(modeIds);
}

std::optional<sdk::Controller> SdkLight::Describe() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_controller;
}

void SdkLight::ShowColours(const std::vector<std::uint32_t>& colours) {
  std::vector<KeyColour> frame;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    frame.reserve(m_ledCodes.size());
    for (std::size_t i = 0; i < colours.size() && i < m_ledCodes.size(); ++i) {
      frame.push_back({m_ledCodes[i], colours[i] & 0xFFFFFF});
    }
  }
  m_colours.Deliver(std::move(frame));
  if (!m_streaming.exchange(true)) m_host.wakeWorker();
}

void SdkLight::ChooseMode(std::int32_t index, const sdk::Mode& mode, bool save) {
  // Both update and save store the mode: a mode chosen here is the
  // keyboard's mode as if chosen on the light page, which keeps it.
  (void)save;
  m_streaming = false;
  m_colours.Take();
  m_host.postToUi([this, index, mode] { ApplyMode(index, mode); });
}

void SdkLight::ControlEnded() {
  m_streaming = false;
  m_colours.Take();
  m_host.postToUi([this] { RestoreStoredLight(); });
}

void SdkLight::ApplyMode(std::int32_t index, const sdk::Mode& mode) {
  int id = -1;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (index < 0 || static_cast<std::size_t>(index) >= m_modeIds.size()) return;
    id = m_modeIds[static_cast<std::size_t>(index)];
  }
  if (id < 0) return;
  LightRequest request;
  request.mode = std::to_string(id);
  LightSetting row;
  if (m_core.Store().DbGetLight(kLightProfile, id, row)) request = SdkLightRequest(row, mode, m_core.DeviceType());
  // The protocol has no answer to a mode update: a refused one changes
  // nothing, and the clients see the stored mode again.
  m_core.SetLight(request, Door::Sdk);
  Refresh();
}

void SdkLight::RestoreStoredLight() {
  // The stored mode (the one a client chose, if it chose one) goes to the
  // keyboard again, with its per-key colours.
  m_core.RestoreStoredLight(Door::Sdk);
}

bool SdkLight::RunStep(const KeyboardLayout& layout, ReportProtocol& protocol, const ProtocolInputs& inputs,
                       bool present) {
  if (!m_streaming.load()) {
    m_started = false;
    return false;
  }
  const auto now = std::chrono::steady_clock::now();
  if (!m_started) {
    m_started = true;
    m_streamStart = now;
    m_framesThisStream = 0;
    m_frame.clear();
    // The keyboard leaves its own mode for the streamed colours.
    protocol.State().StreamStartPending = true;
  }
  // Newer colours replace any frame held back by the rate.
  std::vector<KeyColour> latest;
  if (m_colours.TakeInto(latest)) m_frame.swap(latest);
  if (m_frame.empty()) return true;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_streamStart).count();
  if (m_framesThisStream >= elapsed * kFramesPerSecond / 1000 + 1) return true;
  if (present && inputs.connectionMode == 0) {
    protocol.StreamFrame(inputs, layout, m_frame);
    ++m_framesThisStream;
    ++m_framesSent;
  }
  m_frame.clear();
  return true;
}
