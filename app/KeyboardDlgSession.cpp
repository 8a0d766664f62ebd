// The window's side of the light that follows the session: the follower
// starts with the stored choices and hears of every change to them.
#include "app/KeyboardDlg.h"
#include "app/SessionLightFollower.h"
#include "app/bus/BusService.h"
#include "app/pages/SessionSettingsPage.h"
#include "lighting/SessionLightStore.h"
#include "store/SettingsStore.h"

void KeyboardDlg::StartSessionLight() {
  m_sessionLight = std::make_unique<SessionLightFollower>(*m_worker);
  m_sessionLight->Start(LoadSessionLightChoices(Store()));
}

void KeyboardDlg::StopSessionLight() {
  if (m_sessionLight) m_sessionLight->Stop();
}

void KeyboardDlg::ReloadSessionLight() {
  // The store was replaced (restored defaults) or changed by kestrelctl.
  if (m_sessionLight) m_sessionLight->SetChoices(LoadSessionLightChoices(Store()));
  if (m_sessionSettings) m_sessionSettings->LoadFromStore();
  if (m_bus) m_bus->Refresh();
}

SessionLightChoices KeyboardDlg::SessionLight() const {
  // Before the follower starts (the pages are built first) the store says.
  return m_sessionLight ? m_sessionLight->Choices() : LoadSessionLightChoices(SettingsStore::Instance());
}

bool KeyboardDlg::StoreSessionLight(const SessionLightChoices& choices) {
  // Stored first, then followed: what the session shows is what is stored.
  if (!SaveSessionLightChoices(Store(), choices)) return false;
  if (m_sessionLight) m_sessionLight->SetChoices(choices);
  if (m_sessionSettings) m_sessionSettings->LoadFromStore();
  if (m_bus) m_bus->Refresh();
  return true;
}
