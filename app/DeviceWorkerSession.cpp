// The session's light on the worker: the away light laid over the stored
// one, and everything sent again after a sleep.  Both go through the task
// queue like every other light write, so they keep its order and its
// retry rules.
#include "app/DeviceWorker.h"

#include "store/PendingWriteRecord.h"

void DeviceWorker::ShowSessionLight(const std::optional<AwayLight>& light, std::function<void()> written) {
  const std::optional<AwayLight> before = m_awaySource.Current();
  const bool changed = m_awaySource.Show(light);
  const std::uint64_t queued = QueuedCount();
  if (changed) {
    // Another mode is selected on the way there and back; a dimmed or dark
    // light is the same mode's parameters, which go alone, sooner.
    const auto isMode = [](const std::optional<AwayLight>& away) {
      return away && away->choice == SessionLightChoice::Mode;
    };
    QueueTask(isMode(before) || isMode(light) ? DeviceRequest::WholeLight() : DeviceRequest(DeviceTask::WriteLighting));
    // A music or screen mode coming back starts its stream again.
    if (!light && LiveLightRunning()) QueueTask(DeviceTask::StartLightStream);
  }
  if (written) WhenTasksRun(queued, QueuedCount(), [written = std::move(written)](const TaskOutcome&) { written(); });
}

void DeviceWorker::ResendStoredState(const std::optional<AwayLight>& light) {
  m_awaySource.Show(light);
  // The keyboard may have been without power: what this program thinks it
  // holds is forgotten, so each write below sends its part whole.
  m_protocol.State().WrittenElsewhere = true;
  m_changedKey.store(-1);
  QueueTask(DeviceTask::WriteKeyAssignments);
  QueueTask(DeviceRequest::WholeLight());
  QueueTask(DeviceTask::WriteKeyLights);
  if (LiveLightRunning()) QueueTask(DeviceTask::StartLightStream);
}

void DeviceWorker::KeepAwayLightOwed() {
  if (m_awaySource.Current()) PendingWriteRecord::Note(m_store, TaskCode(DeviceTask::WriteLighting));
}

WriteResult DeviceWorker::DarkenStreamedFrame(const ProtocolInputs& inputs) {
  const std::optional<AwayLight> away = m_awaySource.Current();
  if (!away || away->choice == SessionLightChoice::Mode) return {};
  // Only a stream the keyboard still shows: another mode ended it.
  bool streamed = LiveLightRunning() && CurrentLightIsLive(inputs.lightMode);
  for (const DirectLight* light : m_directLights) streamed = streamed || light->Active();
  if (!streamed || inputs.connectionMode != 0 || m_protocol.LastStreamedFrame().empty()) return {};
  m_awayFrame = m_protocol.LastStreamedFrame();
  AwayLightSource::DarkenFrame(*away, m_awayFrame);
  return m_protocol.StreamFrame(inputs, m_layout, m_awayFrame);
}
