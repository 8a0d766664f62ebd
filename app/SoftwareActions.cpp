#include "app/SoftwareActions.h"

#include <cwchar>
#include <thread>

#include "model/AssignmentType.h"
#include "model/ActionValue.h"
#include "platform/Clipboard.h"
#include "platform/Shell.h"
#include "platform/SyntheticInput.h"
#include "platform/VirtualKeys.h"
#include "store/KeyAssignmentRules.h"
#include "model/Records.h"
#include "store/SettingsStore.h"

namespace {

constexpr unsigned kTickMs = 20;
// How long the target has to take the text before the old content returns.
constexpr auto kPasteWait = std::chrono::milliseconds(1000);
constexpr auto kKeyHold = std::chrono::milliseconds(100);

// A synthesised key held down for this object's lifetime: it goes up again
// however the holder leaves.
class HeldKey {
 public:
  explicit HeldKey(int virtualKey) : m_key(virtualKey), m_down(platform::SynthesizeKey(virtualKey, true)) {}
  ~HeldKey() {
    if (m_down) platform::SynthesizeKey(m_key, false);
  }
  HeldKey(const HeldKey&) = delete;
  HeldKey& operator=(const HeldKey&) = delete;
  bool Down() const { return m_down; }

 private:
  int m_key;
  bool m_down;
};

// The decimal value of a text, 0 when it is not a number.
int DecimalValue(const std::wstring& text) {
  wchar_t* end = nullptr;
  const long value = std::wcstol(text.c_str(), &end, 10);
  if (end == text.c_str()) return 0;
  return static_cast<int>(value);
}

}  // namespace

SoftwareActions::~SoftwareActions() {
  // The old content comes back even when the window closes mid-paste.
  if (m_restorePending) RestoreClipboard();
}

std::wstring SoftwareActions::AddressToOpen(const std::wstring& address) {
  // An address that names its scheme (https:, mailto:) is opened as it is.
  if (address.empty() || address.find(L"www.") != std::wstring::npos || !AddressScheme(address).empty()) return address;
  return L"www." + address;
}

void SoftwareActions::Run(int actionId) {
  KeyOtherData action;
  if (!m_host.store().DbGetKeyOtherData(actionId, action)) return;
  switch (action.type) {
    case AssignmentType::StartProgram:
      platform::ShellOpen(action.param);
      break;
    case AssignmentType::OpenAddress:
      platform::ShellOpen(AddressToOpen(action.macro_desc));
      break;
    case AssignmentType::TypeText:
      if (!action.macro_desc.empty()) TypeText(action.macro_desc);
      break;
    case AssignmentType::SwitchProfile:
      m_host.showProfile(DecimalValue(action.param));
      break;
    default:
      break;
  }
}

void SoftwareActions::TypeText(const std::wstring& text) {
  // A paste still waiting keeps the content from before it as the one to
  // give back.
  if (!m_restorePending) {
    m_hadPrevious = platform::GetClipboardText(m_previous, 500);
    if (!m_hadPrevious) m_previous.clear();
  }
  if (!platform::SetClipboardText(text)) return;
  m_transfersAtPaste = platform::ClipboardTextTransfers();
  {
    HeldKey control(VirtualKey::Control);
    HeldKey v('V');
    if (control.Down() && v.Down()) std::this_thread::sleep_for(kKeyHold);
  }
  m_restorePending = true;
  m_restoreBy = std::chrono::steady_clock::now() + kPasteWait;
  m_host.startTicks(kTickMs);
}

void SoftwareActions::Tick() {
  if (!m_restorePending) {
    m_host.stopTicks();
    return;
  }
  if (platform::ClipboardTextTransfers() == m_transfersAtPaste && std::chrono::steady_clock::now() < m_restoreBy) {
    return;
  }
  RestoreClipboard();
  m_host.stopTicks();
}

void SoftwareActions::RestoreClipboard() {
  m_restorePending = false;
  if (m_hadPrevious) {
    platform::SetClipboardText(m_previous);
  } else {
    platform::ReleaseClipboard();
  }
  m_previous.clear();
}
