#include "app/StoreNotice.h"

#include <utility>

#include "platform/TextConvert.h"

namespace {

int TextOf(StoreTrouble trouble) {
  switch (trouble) {
    case StoreTrouble::None: return 0;
    case StoreTrouble::InUse: return 910;
    case StoreTrouble::ReadOnly: return 911;
    case StoreTrouble::CannotOpen: return 912;
    case StoreTrouble::MovedAside: return 913;
    case StoreTrouble::Newer: return 914;
  }
  return 0;
}

}  // namespace

StoreNotice::StoreNotice(Host host) : m_host(std::move(host)) {}

std::wstring StoreNotice::Message(const StoreCondition& condition, const std::string& path,
                                  const std::function<std::wstring(int)>& text) {
  const int id = TextOf(condition.trouble);
  if (id == 0) return {};
  // The file kept aside is what the user looks for; for the others the
  // file and the system's reason say where to look and why.
  std::wstring filled = platform::FromUtf8(condition.trouble == StoreTrouble::MovedAside ? condition.keptAs : path);
  if (condition.trouble != StoreTrouble::MovedAside && !condition.reason.empty()) {
    filled += L" (" + platform::FromUtf8(condition.reason) + L")";
  }
  std::wstring message = text(id);
  const std::size_t at = message.find(L"%s");
  if (at != std::wstring::npos) message.replace(at, 2, filled);
  return message;
}

void StoreNotice::Opened(SettingsStore& store) {
  const StoreCondition condition = store.Condition();
  const std::wstring message = Message(condition, store.Path(), m_host.text);
  if (condition.trouble == StoreTrouble::InUse && !m_retrying) {
    m_retrying = true;
    m_host.startRetries(kRetryPeriodMs);
  }
  // A keyboard switch to the same file opens it again: it is said once.
  if (message.empty() || message == m_lastMessage) return;
  m_lastMessage = message;
  m_host.postToUi([this, message] { m_host.show(message, m_host.text(kTitleText)); });
}

void StoreNotice::Retry(SettingsStore& store) {
  if (!m_retrying) return;
  if (!store.RetryWritable()) {
    // Held still, or something else stands in the way now: only a held
    // file is worth trying again.
    if (store.Condition().trouble == StoreTrouble::InUse) return;
  }
  m_retrying = false;
  m_host.stopRetries();
  m_host.reload();
}
