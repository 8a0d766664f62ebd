// What the worker owes the keyboard: the store's notes of changes not yet
// confirmed, and the tries again of refused writes.  What the user sees of
// it (the home page's line, the tray tip, one message box per run) goes
// through the UI side.
#include "app/DeviceWorker.h"
#include "model/LightRows.h"
#include "store/PendingWriteRecord.h"
#include "store/SettingsStore.h"

void DeviceWorker::AttachPendingWrites(SettingsStore& store, bool fromEarlierRun) {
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
}

void DeviceWorker::NoteMissedWrite(DeviceTask task) {
  m_pending.Missed(task);
  PostToUi([this] { m_ui.ShowPendingState(); });
}

void DeviceWorker::EndWrite(const PendingWrites::Attempt& attempt, bool sent) {
  const bool firstRefusal = m_pending.End(attempt, sent, PendingWrites::Clock::now());
  PostToUi([this, firstRefusal] {
    m_ui.ShowPendingState();
    if (firstRefusal) m_ui.ReportWriteRefusal();
  });
}

bool DeviceWorker::RetryWaiting() const {
  if (!m_pending.RetryScheduled()) return false;
  // The same keyboard the queued tasks wait for; without it the tries wait
  // for the next detection, which sends everything owed.
  const PresenceState state = GetPresence();
  return state.deviceFound && state.modelPresent;
}

bool DeviceWorker::RunDueRetries() {
  if (!RetryWaiting()) return false;
  const std::vector<DeviceTask> due = m_pending.TakeDue(PendingWrites::Clock::now());
  // In an idle step, so no other exchange is under way; unlike a task the
  // user asked for, a try in the background leaves the window usable and
  // has no wait dialog of its own to close.
  for (const DeviceTask task : due) RunWriteTask(task);
  return !due.empty();
}
