#include "app/PendingWrites.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "device/DeviceTask.h"
#include "store/PendingWriteRecord.h"

namespace {

constexpr DeviceTask kLighting = DeviceTask::WriteLighting;
constexpr DeviceTask kReset = DeviceTask::ResetDevice;

bool FaultBeforeWrite() {
  static const bool set = [] {
    const char* value = std::getenv("KESTREL_FAULT_EXIT_BEFORE_WRITE");
    return value != nullptr && std::strcmp(value, "1") == 0;
  }();
  return set;
}

}  // namespace

void PendingWrites::UseStore(SettingsStore* store) {
  m_store = store;
  if (m_store == nullptr) return;
  for (const int code : PendingWriteRecord::Kinds(*m_store)) {
    const auto kind = static_cast<DeviceTask>(code);
    m_owed.insert(kind);
    // Whether the last run selected the light mode is not known.
    if (kind == kLighting) m_lightOwedWhole = true;
  }
  Update();
}

void PendingWrites::Missed(DeviceTask task) {
  m_writing.erase(task);
  m_owed.insert(task);
  // A mode chosen meanwhile may be among what the keyboard missed.
  if (task == kLighting) m_lightOwedWhole = true;
  Update();
}

PendingWrites::Attempt PendingWrites::Begin(DeviceTask task) {
  Attempt attempt;
  attempt.task = task;
  if (m_store != nullptr) {
    // Noted while it is on its way, changed or not: a run that ends in the
    // middle of the write (between a light mode and its parameters) leaves
    // the next run to send it again.
    if (task != kReset) PendingWriteRecord::Note(*m_store, TaskCode(task));
    // Taken before the write reads the store: a change stored while the
    // write is on its way raises the mark and keeps its note.
    attempt.mark = PendingWriteRecord::Mark(*m_store, TaskCode(task));
  }
  attempt.wholeLight = task == kLighting && m_lightOwedWhole;
  // The store has committed the change and noted it; the keyboard gets
  // nothing of it.
  if (FaultBeforeWrite()) std::_Exit(86);
  return attempt;
}

bool PendingWrites::End(const Attempt& attempt, bool sent, Clock::time_point now) {
  const DeviceTask task = attempt.task;
  m_writing.erase(task);
  bool firstRefusal = false;
  if (sent) {
    m_owed.erase(task);
    m_retryAt.erase(task);
    m_delay.erase(task);
    if (attempt.wholeLight) m_lightOwedWhole = false;
    // The stored light is what the keyboard shows again.
    if (task == kLighting) m_streamNoted = false;
    if (m_store != nullptr) PendingWriteRecord::Clear(*m_store, TaskCode(task), attempt.mark);
  } else {
    m_owed.insert(task);
    const auto previous = m_delay.find(task);
    const std::chrono::milliseconds delay =
        previous == m_delay.end() ? kFirstRetry : std::min(previous->second * 2, kLongestRetry);
    m_delay[task] = delay;
    m_retryAt[task] = now + delay;
    // A refused selection leaves the keyboard on its old mode, and a
    // parameter report after it would not change that.
    if (task == kLighting) m_lightOwedWhole = true;
    firstRefusal = !m_refusalTold;
    m_refusalTold = true;
  }
  Update();
  return firstRefusal;
}

void PendingWrites::LightCoveredByStream() {
  if (m_streamNoted) return;
  m_streamNoted = m_store == nullptr || PendingWriteRecord::Note(*m_store, TaskCode(kLighting));
}

std::vector<DeviceTask> PendingWrites::TakeAll() {
  std::vector<DeviceTask> tasks;
  if (m_owed.count(kReset) != 0) tasks.push_back(kReset);
  for (const DeviceTask task : m_owed) {
    if (task != kReset) tasks.push_back(task);
  }
  m_writing.insert(m_owed.begin(), m_owed.end());
  m_owed.clear();
  // A keyboard that came back starts with a short wait again.
  m_retryAt.clear();
  m_delay.clear();
  Update();
  return tasks;
}

std::vector<DeviceTask> PendingWrites::TakeDue(Clock::time_point now) {
  std::vector<DeviceTask> tasks;
  for (auto it = m_retryAt.begin(); it != m_retryAt.end();) {
    if (it->second > now) {
      ++it;
      continue;
    }
    tasks.push_back(it->first);
    m_owed.erase(it->first);
    m_writing.insert(it->first);
    it = m_retryAt.erase(it);
  }
  Update();
  return tasks;
}

std::chrono::milliseconds PendingWrites::RetryDelay(DeviceTask task) const {
  const auto found = m_delay.find(task);
  return found == m_delay.end() || m_retryAt.count(task) == 0 ? std::chrono::milliseconds(0) : found->second;
}

void PendingWrites::Update() { m_anyPending = !m_owed.empty() || !m_writing.empty(); }
