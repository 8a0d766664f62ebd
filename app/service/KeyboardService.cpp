#include "app/service/KeyboardService.h"

#include "app/AppContext.h"
#include "app/service/LightRules.h"
#include "device/ProtocolFamily.h"
#include "model/LightRows.h"
#include "model/LightCapability.h"
#include "macros/MacroRules.h"
#include "model/NameRules.h"
#include "store/MacroPlayback.h"
#include "model/Records.h"
#include "store/SQLiteAutoTransaction.h"
#include "store/SettingsStore.h"

namespace {

constexpr int kMacroWordText = 331;

}  // namespace

class KeyboardService::DoorScope {
 public:
  DoorScope(KeyboardService& core, Door door) : m_core(core) { m_core.m_door = door; }
  ~DoorScope() { m_core.m_door = Door::Window; }
  DoorScope(const DoorScope&) = delete;
  DoorScope& operator=(const DoorScope&) = delete;

 private:
  KeyboardService& m_core;
};

KeyboardService::KeyboardService(SettingsStore& store, const DeviceFeatures& features, const KeyboardLayout& layout,
                                 ServiceTexts texts)
    : m_store(store), m_features(features), m_layout(layout), m_texts(std::move(texts)) {}

KeyboardService::~KeyboardService() = default;

int KeyboardService::DeviceType() const { return m_writer ? m_writer->DeviceType() : 0; }

PresenceState KeyboardService::Presence() { return m_writer ? m_writer->Presence() : PresenceState{}; }

LightingModel& KeyboardService::Lighting() {
  if (!m_lighting) {
    m_lighting = std::make_unique<LightingModel>(m_store, static_cast<LightingHost&>(*this));
    m_lighting->EnsureLightRows(m_features, DeviceType());
    // Without a picture on screen, the per-key light starts from the
    // user's stored colours, black elsewhere.
    std::vector<KeyLight> stored;
    m_store.DbListKeyLights(kUserKeyLightId, stored);
    for (const auto& key : m_layout.Keys()) {
      std::uint32_t rgb = 0;
      for (const auto& row : stored) {
        if (static_cast<std::uint32_t>(row.key_code) == key.code) rgb = static_cast<std::uint32_t>(row.key_rgb);
      }
      m_picture.push_back({key.code, rgb});
    }
  }
  return *m_lighting;
}

std::vector<KeyColour> KeyboardService::PictureColours() const {
  return m_view ? m_view->PictureColours() : m_picture;
}

void KeyboardService::SetPictureColours(const std::vector<KeyColour>& colours) {
  if (m_view) {
    m_view->SetPictureColours(colours);
  } else {
    m_picture = colours;
  }
}

void KeyboardService::QueueTask(const DeviceRequest& request) {
  if (m_writer) m_writer->QueueTask(request);
}

bool KeyboardService::IsLightWriteWaiting() const {
  return m_writer && m_writer->IsTaskWaiting(DeviceTask::WriteLighting);
}

void KeyboardService::ShowWaitDialog() {
  if (!m_view || m_door != Door::Window) return;
  if (m_inTransaction) {
    m_waitWanted = true;
    return;
  }
  m_view->ShowWaitDialog();
}

void KeyboardService::Tell(const LightChange& change) {
  if (m_listener) m_listener(change);
}

ServiceResult KeyboardService::SetLight(const LightRequest& request, Door door) {
  const DoorScope scope(*this, door);
  CheckedLight checked;
  ServiceResult result = CheckLightRequest(request, m_features, DeviceType(), m_texts, checked);
  if (!result.Ok()) return result;
  const int caps = checked.mode->attribute;
  // The light the computer makes goes over the cable only: the wireless
  // link is too slow for it.
  const PresenceState presence = Presence();
  if ((caps & LightCapability::HostDriven) && presence.deviceFound && presence.connectionMode > 0) {
    return ServiceResult::Fail(ServiceOutcome::NotConnected,
                               m_texts.Say(ServiceText::NeedsCable, {ShownModeName(*checked.mode, m_texts)}));
  }
  LightingModel& lighting = Lighting();
  // Another program may have changed the rows (kestrelctl without the
  // window, a restore of the defaults): the model reads them again.
  lighting.EnsureLightRows(m_features, DeviceType());
  const int before = lighting.CurrentMode();
  if (m_writer) m_writer->NameLightMode(checked.mode->mode);
  bool stored = true;
  m_waitWanted = false;
  {
    SQLiteAutoTransaction transaction(&m_store);
    m_inTransaction = true;
    stored = !transaction.Failed() && lighting.SelectLightMode(checked.mode->mode);
    for (const auto& [field, value] : checked.changes) {
      if (stored) stored = lighting.UpdateLightParameter(field, value, true, false);
    }
    if (!stored) transaction.Fail();
    stored = transaction.End() && stored;
    m_inTransaction = false;
  }
  if (!stored) {
    if (m_writer) m_writer->NameLightMode(before);
    lighting.EnsureLightRows(m_features, DeviceType());
    return ServiceResult::Fail(ServiceOutcome::StoreFailed, m_texts.Say(ServiceText::StoreRefused));
  }
  // The mode's write selects it; its settings go in a write of their own
  // after it, as when they are changed on the page.
  if (!checked.changes.empty() && !(caps & LightCapability::HostDriven)) QueueTask(DeviceTask::WriteLighting);
  if (m_waitWanted) {
    m_waitWanted = false;
    ShowWaitDialog();
  }
  Tell(LightChange{door, checked.mode->mode, caps});
  return result;
}

ServiceResult KeyboardService::SelectScheme(int scheme, Door door) {
  const DoorScope scope(*this, door);
  if (!kSchemeRange.Holds(scheme)) {
    return ServiceResult::Fail(ServiceOutcome::InvalidArgument,
                               m_texts.Say(ServiceText::OutOfRange, {L"scheme", std::to_wstring(kSchemeRange.lowest),
                                                                     std::to_wstring(kSchemeRange.highest)}));
  }
  LightingModel& lighting = Lighting();
  lighting.EnsureLightRows(m_features, DeviceType());
  if (!(lighting.CurrentCapabilities() & LightCapability::PerKeyColours)) {
    return ServiceResult::Fail(ServiceOutcome::Refused, m_texts.Say(ServiceText::NoSchemes));
  }
  // The scheme is the keyboard's to show, so it needs the keyboard; the
  // window's scheme list only shows while it is there.
  const PresenceState presence = Presence();
  if (door != Door::Window && (!presence.deviceFound || !presence.modelPresent)) {
    return ServiceResult::Fail(ServiceOutcome::NotConnected, m_texts.Say(ServiceText::NotConnected));
  }
  lighting.ChooseColourScheme(scheme);
  LightChange change{door, lighting.CurrentMode(), lighting.CurrentCapabilities()};
  change.schemeChosen = true;
  change.scheme = scheme;
  Tell(change);
  ServiceResult done;
  done.id = scheme;
  return done;
}

ServiceResult KeyboardService::ClaimDirect() {
  const PresenceState presence = Presence();
  if (!TraitsOfDeviceType(DeviceType()).streamsLiveColours) {
    return ServiceResult::Fail(ServiceOutcome::NotConnected, m_texts.Say(ServiceText::NoDirectLight));
  }
  // Frames go over the cable only: the wireless link is too slow for them.
  if (!presence.deviceFound || !presence.modelPresent || presence.connectionMode > 0) {
    return ServiceResult::Fail(ServiceOutcome::NotConnected, m_texts.Say(ServiceText::DirectNeedsCable));
  }
  return {};
}

void KeyboardService::RestoreStoredLight(Door door) {
  const DoorScope scope(*this, door);
  LightingModel& lighting = Lighting();
  lighting.EnsureLightRows(m_features, DeviceType());
  const int current = lighting.CurrentMode();
  if (m_writer) m_writer->NameLightMode(current);
  lighting.SelectLightMode(current);
  if (lighting.CurrentCapabilities() & LightCapability::PerKeyColours) QueueTask(DeviceTask::WriteKeyLights);
  Tell(LightChange{door, current, lighting.CurrentCapabilities()});
}

ServiceResult KeyboardService::SetMacroPlayback(int macroId, int times, int delayType, int fixedDelay) {
  const auto outOfRange = [this](const wchar_t* setting, int lowest, int highest) {
    return ServiceResult::Fail(ServiceOutcome::InvalidArgument,
                               m_texts.Say(ServiceText::OutOfRange,
                                           {setting, std::to_wstring(lowest), std::to_wstring(highest)}));
  };
  Macro macro;
  if (macroId <= 0 || !m_store.DbGetMacro(macroId, macro)) {
    return ServiceResult::Fail(ServiceOutcome::NotFound,
                               m_texts.Say(ServiceText::NoSuchMacro, {std::to_wstring(macroId)}));
  }
  if (times < kMinPlayTimes || times > kMaxPlayTimes) return outOfRange(L"times", kMinPlayTimes, kMaxPlayTimes);
  if (delayType != DelayType::Recorded && delayType != DelayType::None && delayType != DelayType::Fixed) {
    return ServiceResult::Fail(ServiceOutcome::InvalidArgument, m_texts.Say(ServiceText::DelayTypes));
  }
  if (fixedDelay < 0 || fixedDelay > kMaxRecordedDelay) return outOfRange(L"delay", 0, kMaxRecordedDelay);
  MacroRules rules(m_store, MacroNaming{LanguageId.load(), m_texts.shown ? m_texts.shown(kMacroWordText) : L""},
                   DefaultBlockedWords());
  const RuleResult stored = rules.SetPlayback(macroId, times, delayType, fixedDelay);
  if (!stored.Ok()) {
    const std::wstring text = RefusalText(stored, m_texts.shown);
    return ServiceResult::Fail(stored.outcome == RuleOutcome::Refused ? ServiceOutcome::Refused
                                                                      : ServiceOutcome::StoreFailed,
                               text.empty() ? m_texts.Say(ServiceText::StoreRefused) : text);
  }
  // The keyboard holds the macros of the keys that play them.
  QueueTask(DeviceTask::WriteKeyAssignments);
  ServiceResult done;
  done.id = macroId;
  return done;
}
