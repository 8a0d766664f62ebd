#include "app/FirmwareUpdate.h"

#include <chrono>
#include <condition_variable>
#include <utility>

#include "platform/MessageTarget.h"

// Takes the downloader's progress messages on the worker and hands the
// values to the UI thread.  It is also where a cancel that came before the
// download had begun reaches the downloader: the first progress message is
// posted once the download runs, and Stop only works from then on.
class FirmwareUpdate::ProgressRelay final : public platform::MessageTarget {
 public:
  explicit ProgressRelay(FirmwareUpdate& owner) : m_owner(owner) {}

  void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    (void)wParam;
    if (message != kDownloadProgressMessage) return;
    if (m_owner.m_cancelled.load()) {
      // A cancelled download shows no more progress, however it ends.
      m_owner.m_downloader.Stop();
      return;
    }
    const int progress = static_cast<int>(lParam);
    if (m_owner.m_host.postToUi && m_owner.m_host.showProgress) {
      auto show = m_owner.m_host.showProgress;
      m_owner.m_host.postToUi([show, progress] { show(progress); });
    }
  }

 private:
  FirmwareUpdate& m_owner;
};

// How the flow starts the tool and ends the program.  Ending is posted: the
// window closes on its own thread, with the usual teardown, which lets go
// of the keyboard for the tool.
class FirmwareUpdate::ToolHost final : public FirmwareToolHost {
 public:
  ToolHost(const Host& host, const std::atomic<bool>& cancelled) : m_host(host), m_cancelled(cancelled) {}

  // The question is the UI thread's; the worker waits for its answer, or
  // until the download is cancelled (the window going away cancels it).
  bool ConfirmUncheckedTool(const std::wstring& toolName, std::uint64_t size) override {
    if (!m_host.postToUi || !m_host.askTool) return false;
    struct Answer {
      std::mutex lock;
      std::condition_variable given;
      bool done = false;
      bool yes = false;
    };
    auto answer = std::make_shared<Answer>();
    auto ask = m_host.askTool;
    m_host.postToUi([answer, ask, toolName, size] {
      const bool yes = ask(toolName, size);
      std::scoped_lock lock(answer->lock);
      answer->yes = yes;
      answer->done = true;
      answer->given.notify_all();
    });
    std::unique_lock lock(answer->lock);
    while (!answer->done && !m_cancelled.load()) {
      answer->given.wait_for(lock, std::chrono::milliseconds(100));
    }
    return answer->done && answer->yes && !m_cancelled.load();
  }

  bool StartTool(const std::wstring& toolPath) override {
    return m_host.startTool ? m_host.startTool(toolPath) : FirmwareToolHost::StartTool(toolPath);
  }
  void EndProgram() override {
    if (m_host.postToUi && m_host.endProgram) m_host.postToUi(m_host.endProgram);
  }

 private:
  const Host& m_host;
  const std::atomic<bool>& m_cancelled;
};

FirmwareUpdate::FirmwareUpdate(Host host, DownloadOptions options)
    : m_host(std::move(host)), m_downloader(std::move(options)), m_relay(std::make_unique<ProgressRelay>(*this)) {}

FirmwareUpdate::~FirmwareUpdate() = default;

bool FirmwareUpdate::Request(FirmwareToolRequest request) {
  bool expected = false;
  if (!m_busy.compare_exchange_strong(expected, true)) return false;
  std::scoped_lock lock(m_lock);
  m_request = std::move(request);
  m_cancelled = false;
  return true;
}

void FirmwareUpdate::Cancel() {
  if (!m_busy.load()) return;
  m_cancelled = true;
  m_downloader.Stop();
}

void FirmwareUpdate::Run() {
  if (!m_busy.load()) return;
  FirmwareToolRequest request;
  {
    std::scoped_lock lock(m_lock);
    request = m_request;
  }
  Outcome outcome;
  if (!m_cancelled.load()) {
    ToolHost tool(m_host, m_cancelled);
    outcome.result = DownloadFirmwareTool(request, m_downloader, m_relay.get(), tool);
  }
  outcome.cancelled = m_cancelled.load() && outcome.result == FirmwareToolResult::NotDownloaded;
  m_busy = false;
  if (outcome.result == FirmwareToolResult::ToolStarted) return;
  if (m_host.postToUi && m_host.finished) {
    auto finished = m_host.finished;
    m_host.postToUi([finished, outcome] { finished(outcome); });
  }
}
