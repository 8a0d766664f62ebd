// What KeyboardDlg owes the keyboard: the store's notes of changes not yet
// confirmed, the tries again of refused writes, and what the user sees of
// it (the home page's line, the tray tip, one message box per run).
#include "app/AppMessages.h"
#include "app/CUIMessageBox.h"
#include "app/KeyboardDlg.h"
#include "app/TextIds.h"
#include "app/pages/HomePage.h"
#include "store/PendingWriteRecord.h"
#include "store/SettingsStore.h"

namespace {

constexpr int kLightProfile = 1;

}  // namespace

void KeyboardDlg::AttachPendingWrites(bool fromEarlierRun) {
  SettingsStore& store = Store();
  PendingWriteRecord::Attach(store);
  if (!fromEarlierRun) return;
  // Before the worker starts: what an earlier run left unconfirmed goes
  // out with the first detection that finds the keyboard.
  m_pending.UseStore(&store);
  // That detection's writes may run before the pages have loaded the
  // store, so the worker starts with the current profile and light mode
  // the store holds rather than with none.
  if (const int profile = store.DbGetCurrentProfile(); profile > 0) m_currentProfile = profile;
  if (const int mode = store.DbGetCurrentLightMode(kLightProfile); mode > 0) m_currentLightMode = mode;
  ShowPendingState();
}

void KeyboardDlg::NoteMissedWrite(int task) {
  m_pending.Missed(task);
  PostToUi([this] { ShowPendingState(); });
}

void KeyboardDlg::EndWrite(const PendingWrites::Attempt& attempt, bool sent) {
  const bool firstRefusal = m_pending.End(attempt, sent, PendingWrites::Clock::now());
  PostToUi([this] { ShowPendingState(); });
  // The box waits for the user: it opens from a message of its own, so
  // the work posted behind it is not held until it closes, and the worker
  // goes on trying meanwhile.
  if (firstRefusal) PostMessageW(AppMessage::WritesRefused, 0, 0);
}

bool KeyboardDlg::RetryWaiting() const {
  if (!m_pending.RetryScheduled()) return false;
  // The same keyboard the queued tasks wait for; without it the tries wait
  // for the next detection, which sends everything owed.
  const PresenceState state = GetPresence();
  return state.deviceFound && state.modelPresent;
}

bool KeyboardDlg::RunDueRetries() {
  if (!RetryWaiting()) return false;
  const std::vector<int> due = m_pending.TakeDue(PendingWrites::Clock::now());
  // In an idle step, so no other exchange is under way; unlike a task the
  // user asked for, a try in the background leaves the window usable and
  // has no wait dialog of its own to close.
  for (const int task : due) RunWriteTask(task);
  return !due.empty();
}

void KeyboardDlg::ShowPendingState() {
  m_home->ShowPending(m_pending.AnyPending());
  UpdateTrayTip();
}

void KeyboardDlg::ShowWriteRefusal() {
  ShowMessageBox(this, Text(TextId::WritesRefused), Text(TextId::WritesRefusedTitle), CUIMessageBox::kStyleOk);
}
