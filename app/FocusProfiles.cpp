#include "app/FocusProfiles.h"

#include <cwctype>

#include "store/ActivationRules.h"
#include "store/SettingsStore.h"

FocusProfiles::FocusProfiles(SettingsStore& store, Host host, WatcherFactory factory)
    : m_store(store), m_host(std::move(host)), m_factory(std::move(factory)), m_alive(std::make_shared<bool>(true)) {
  if (!m_factory) {
    m_factory = [](platform::FocusWatcher::Callback callback) {
      return platform::MakeFocusWatcher(std::move(callback));
    };
  }
}

FocusProfiles::~FocusProfiles() { Stop(); }

void FocusProfiles::Start() {
  if (m_watcher) return;
  *m_alive = true;
  // The change crosses to the UI thread by value; work still queued when
  // this object stops finds the flag down.
  std::shared_ptr<bool> alive = m_alive;
  m_watcher = m_factory([this, alive](const platform::FocusChange& change) {
    m_host.postToUi([this, alive, change] {
      if (*alive && m_shellFeed == FocusFeed::None) OnFocusChange(change);
    });
  });
}

void FocusProfiles::Stop() {
  // The watcher's thread ends before the flag goes down, so no new work
  // is posted after it.
  m_watcher.reset();
  *m_alive = false;
  m_alive = std::make_shared<bool>(false);
}

void FocusProfiles::OnFocusChange(const platform::FocusChange& change) {
  if (change.ownWindow) {
    // The user is working in Kestrel: its list and dialogs decide.
    m_ownInFront = true;
    return;
  }
  m_ownInFront = false;
  m_front = change.applicationId;
  m_frontKnown = true;
  Apply();
}

namespace {

bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

// The id GNOME gives Kestrel's windows: its desktop file's name.
constexpr wchar_t kDesktopFileId[] = L"org.kestrel.Kestrel";

}  // namespace

void FocusProfiles::OnShellReport(FocusFeed feed, const std::wstring& applicationId) {
  const bool newFeed = feed != m_shellFeed;
  m_shellFeed = feed;
  // The window and the settings page say how windows are followed.
  if (newFeed && m_host.showReason) m_host.showReason();
  const bool ownWindow = SameIgnoringCase(applicationId, platform::FocusWatcherOptions{}.ownApplicationId) ||
                         SameIgnoringCase(applicationId, kDesktopFileId);
  OnFocusChange({applicationId, ownWindow});
}

FocusFeed FocusProfiles::Feed() const {
  if (m_shellFeed != FocusFeed::None) return m_shellFeed;
  if (!Available()) return FocusFeed::None;
  return m_watcher->Source() == platform::FocusWatcherSource::WaylandForeignToplevel ? FocusFeed::Wlroots
                                                                                     : FocusFeed::X11;
}

void FocusProfiles::OnManualChoice(int profile) {
  m_ownChoice = profile;
  m_lastCurrent = profile;
  m_reason = Reason::Manual;
  m_reasonApplication.clear();
  if (m_host.showReason) m_host.showReason();
}

void FocusProfiles::OnRulesChanged() { Apply(); }

void FocusProfiles::OnStoreReloaded() {
  if (RulesSignature() != m_rulesSeen) {
    Apply();
    return;
  }
  const int current = m_host.currentProfile();
  if (m_lastCurrent != 0 && current != m_lastCurrent) OnManualChoice(current);
}

std::wstring FocusProfiles::RulesSignature() {
  ActivationRules rules(m_store);
  std::wstring signature = std::to_wstring(rules.DefaultProfile());
  for (const ActivationRule& rule : rules.List()) {
    signature += L"\n" + std::to_wstring(rule.profile) + (rule.enabled ? L"+" : L"-") + rule.application;
  }
  return signature;
}

void FocusProfiles::Apply() {
  m_rulesSeen = RulesSignature();
  if (m_ownInFront || !m_frontKnown || !m_watcher) return;
  ActivationRules rules(m_store);
  const ActivationChoice choice = rules.ChoiceFor(m_front);
  if (choice.profile > 0) {
    // The profile the user had before the rules took over comes back when
    // no rule and no default speaks for the program in front.
    if (m_reason == Reason::None || m_reason == Reason::Manual || m_reason == Reason::Restored) {
      m_ownChoice = m_host.currentProfile();
    }
    Switch(choice.profile, choice.byRule ? Reason::Rule : Reason::Default, choice.application);
    return;
  }
  if ((m_reason == Reason::Rule || m_reason == Reason::Default) && m_ownChoice > 0) {
    std::wstring name;
    // The profile chosen by hand may have been deleted since.
    if (m_store.DbGetProfileName(m_ownChoice, name)) {
      Switch(m_ownChoice, Reason::Restored, {});
      return;
    }
  }
  if (m_reason == Reason::Rule || m_reason == Reason::Default) {
    m_reason = Reason::None;
    m_reasonApplication.clear();
    if (m_host.showReason) m_host.showReason();
  }
}

void FocusProfiles::Switch(int profile, Reason reason, const std::wstring& application) {
  const bool reasonChanged = reason != m_reason || application != m_reasonApplication;
  m_reason = reason;
  m_reasonApplication = application;
  m_lastCurrent = profile;
  if (profile != m_host.currentProfile()) {
    m_host.selectProfile(profile);
  } else if (!reasonChanged) {
    return;
  }
  if (m_host.showReason) m_host.showReason();
}
