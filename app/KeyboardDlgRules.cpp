// The rules KeyboardDlg hands its pages: every rules object is made over
// the store open now and named in the language shown now, so a page never
// holds the store and a language change or a fresh store reaches the next
// call.  UI thread.
#include "app/AppContext.h"
#include "app/KeyboardDlg.h"
#include "app/Language.h"
#include "app/TextIds.h"
#include "lighting/LightingModel.h"
#include "lighting/MusicLightSettings.h"
#include "model/NameRules.h"
#include "store/SettingsStore.h"

ProfileRules KeyboardDlg::Profiles() {
  return ProfileRules(Store(), ProfileNaming{LanguageId.load(), Text(TextId::ProfileWord)}, m_blockedWords);
}

MacroRules KeyboardDlg::MacroRuleSet() {
  return MacroRules(Store(), MacroNaming{LanguageId.load(), Text(TextId::MacroWord)}, DefaultBlockedWords());
}

KeyAssignmentRules KeyboardDlg::KeyRules() { return KeyAssignmentRules(Store()); }

ActivationRules KeyboardDlg::ActivationRuleSet() { return ActivationRules(Store()); }

std::unique_ptr<MusicLightSettings> KeyboardDlg::MakeMusicSettings() {
  if (!m_visualizer) return nullptr;
  return std::make_unique<MusicLightSettings>(Store(), *m_visualizer);
}

void KeyboardDlg::RecreateStore(const std::wstring& keyboardName) {
  SettingsStore& store = Store();
  store.Close();
  store.Delete(UserDataFolder(), keyboardName);
  store.Open(UserDataFolder(), keyboardName);
  // The new file holds none of the session-light choices: their defaults.
  ReloadSessionLight();
}
