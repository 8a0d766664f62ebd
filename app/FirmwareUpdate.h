#pragma once
// The firmware tool's download as the main window runs it: the settings
// page asks for it, the controller's worker runs the whole flow
// (DownloadFirmwareTool: download, extraction, start of the tool), and the
// progress and the outcome travel back to the UI thread, where the page
// shows them.  A download can be cancelled at any time, also before the
// worker has reached it.
//
// Threads: Request on the UI thread; Cancel and IsBusy on any thread; Run
// on the worker only.  The host's postToUi is called on the worker; the
// work it posts runs on the UI thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "support/Downloader.h"
#include "support/FirmwareToolDownload.h"

class FirmwareUpdate {
 public:
  struct Outcome {
    FirmwareToolResult result = FirmwareToolResult::NotDownloaded;
    // The user cancelled it (the result is then NotDownloaded).
    bool cancelled = false;
  };

  struct Host {
    // Runs the work on the UI thread, in the order posted.  Any thread.
    std::function<void(std::function<void()>)> postToUi;
    // UI thread: how far the download has come, 0 ... 100.
    std::function<void(int)> showProgress;
    // UI thread: the flow has ended without ending the program.
    std::function<void(const Outcome&)> finished;
    // UI thread: the tool runs; the program should end now.
    std::function<void()> endProgram;
    // Starts the extracted tool; empty: the desktop's way of opening it.
    std::function<bool(const std::wstring&)> startTool;
    // UI thread: asks the user whether to start a tool that no published
    // digest vouches for, naming it and its size; true for yes.  Empty:
    // such a tool is never started.
    std::function<bool(const std::wstring& toolName, std::uint64_t size)> askTool;
  };

  explicit FirmwareUpdate(Host host, DownloadOptions options = {});
  ~FirmwareUpdate();
  FirmwareUpdate(const FirmwareUpdate&) = delete;
  FirmwareUpdate& operator=(const FirmwareUpdate&) = delete;

  // Remembers what to fetch for the next Run; false (nothing changes) while
  // an earlier request has not ended.
  bool Request(FirmwareToolRequest request);
  // Stops the requested or running download; the outcome then says
  // "cancelled".  Nothing happens when none is requested.
  void Cancel();
  // From Request until the outcome has been posted.
  bool IsBusy() const { return m_busy.load(); }

  // The whole flow for the last request.
  void Run();

 private:
  class ProgressRelay;
  class ToolHost;

  Host m_host;
  Downloader m_downloader;
  std::unique_ptr<ProgressRelay> m_relay;
  std::mutex m_lock;
  FirmwareToolRequest m_request;
  std::atomic<bool> m_busy{false};
  std::atomic<bool> m_cancelled{false};
};
