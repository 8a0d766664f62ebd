#include "lighting/SessionLightStore.h"

#include <string>

#include "platform/TextConvert.h"
#include "store/SQLiteAutoTransaction.h"
#include "store/SettingsStore.h"

namespace {

// The shipped "sleep_light" default row predates these choices and holds
// "1" in every existing store; read as minutes it would darken every
// keyboard after a minute, so idleness has a row of its own.
constexpr wchar_t kSuspendKey[] = L"session_suspend_light";
constexpr wchar_t kShutdownKey[] = L"session_shutdown_light";
constexpr wchar_t kLockKey[] = L"session_lock_light";
constexpr wchar_t kIdleKey[] = L"session_idle_minutes";

SessionLightSetting ReadSetting(SettingsStore& store, const wchar_t* key, const SessionLightSetting& fallback) {
  const std::optional<std::wstring> text = store.DbGetConfigValue(key);
  if (!text) return fallback;
  return ParseSessionLightWord(platform::ToUtf8(*text)).value_or(fallback);
}

int ReadMinutes(SettingsStore& store) {
  const std::optional<std::wstring> text = store.DbGetConfigValue(kIdleKey);
  if (!text || text->empty() || text->size() > 2 || text->find_first_not_of(L"0123456789") != std::wstring::npos) {
    return 0;
  }
  const int minutes = std::stoi(*text);
  return minutes <= SessionLightChoices::kMaxIdleMinutes ? minutes : 0;
}

}  // namespace

SessionLightChoices LoadSessionLightChoices(SettingsStore& store) {
  const SessionLightChoices defaults;
  SessionLightChoices choices;
  choices.suspend = ReadSetting(store, kSuspendKey, defaults.suspend);
  choices.shutdown = ReadSetting(store, kShutdownKey, defaults.shutdown);
  choices.lock = ReadSetting(store, kLockKey, defaults.lock);
  choices.idleMinutes = ReadMinutes(store);
  return choices;
}

bool SaveSessionLightChoices(SettingsStore& store, const SessionLightChoices& choices) {
  // All four or none: a half-stored set would mix old and new choices.
  SQLiteAutoTransaction transaction(&store);
  if (transaction.Failed()) return false;
  bool stored = store.DbSetConfigValue(kSuspendKey, platform::FromUtf8(SessionLightWord(choices.suspend)));
  stored = store.DbSetConfigValue(kShutdownKey, platform::FromUtf8(SessionLightWord(choices.shutdown))) && stored;
  stored = store.DbSetConfigValue(kLockKey, platform::FromUtf8(SessionLightWord(choices.lock))) && stored;
  const int minutes = choices.idleMinutes >= 0 && choices.idleMinutes <= SessionLightChoices::kMaxIdleMinutes
                          ? choices.idleMinutes
                          : 0;
  stored = store.DbSetConfigValue(kIdleKey, std::to_wstring(minutes)) && stored;
  if (!stored) transaction.Fail();
  return transaction.End() && stored;
}
