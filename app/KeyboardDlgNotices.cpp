// The notice on the desktop when the profile changes by itself or from
// outside: "Profile 2 · Games — because Steam is in front".  Changes the
// user makes in this window are not announced: the window shows them.
// UI thread.
#include "app/FocusProfiles.h"
#include "app/KeyboardDlg.h"
#include "app/ProfileNoticeSetting.h"
#include "app/bus/DesktopNotices.h"
#include "app/TextIds.h"
#include "platform/TextConvert.h"
#include "store/SettingsStore.h"

namespace {

constexpr int kSummaryText = 1810;
constexpr int kBecauseInFrontText = 1811;
constexpr int kForOtherProgramsText = 1316;
constexpr int kRestoredText = 1813;
constexpr int kKeyCombinationText = 1814;
constexpr int kAnotherProgramText = 1815;

std::wstring Filled(std::wstring text, const std::wstring& first, const std::wstring& second = {}) {
  if (const size_t at = text.find(L"%1"); at != std::wstring::npos) text.replace(at, 2, first);
  if (const size_t at = text.find(L"%2"); at != std::wstring::npos) text.replace(at, 2, second);
  return text;
}

}  // namespace

void KeyboardDlg::AnnounceProfile(ProfileCause cause) {
  ++m_announced;
  if (!ProfileNoticesWanted()) return;
  const int current = Store().DbGetCurrentProfile();
  ProfileRules rules = Profiles();
  const std::vector<Profile> profiles = rules.LoadProfiles();
  std::wstring summary;
  for (size_t i = 0; i < profiles.size(); ++i) {
    if (profiles[i].profile != current) continue;
    const std::wstring number = std::to_wstring(i + 1);
    const std::wstring name = rules.DisplayName(profiles[i]);
    // A profile that still has its generated name ("Profile 2") is not
    // named twice.
    summary = name == Text(TextId::ProfileWord) + L" " + number ? name : Filled(Text(kSummaryText), number, name);
  }
  if (summary.empty()) return;
  std::wstring body;
  switch (cause) {
    case ProfileCause::Rule:
      body = Filled(Text(kBecauseInFrontText), m_focusProfiles ? m_focusProfiles->ActiveApplication() : L"");
      break;
    case ProfileCause::Default:
      body = Text(kForOtherProgramsText);
      break;
    case ProfileCause::Restored:
      body = Text(kRestoredText);
      break;
    case ProfileCause::KeyCombination:
      body = Text(kKeyCombinationText);
      break;
    case ProfileCause::AnotherProgram:
      body = Text(kAnotherProgramText);
      break;
  }
  if (!m_notices) m_notices = std::make_shared<DesktopNotices>();
  m_notices->Show({platform::ToUtf8(summary), platform::ToUtf8(body)});
}
