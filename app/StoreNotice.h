#pragma once
// Tells the user what stands in the way of the settings file once it has
// been opened (held by another program, not writable, no file at all, kept
// aside because it was damaged, made by a newer program), in a message with
// the reason and what to do; and while another program holds the file,
// tries again until it is free, when the pages read it again.
//
// UI thread only.
#include <functional>
#include <string>

#include "store/SettingsStore.h"

class StoreNotice {
 public:
  struct Host {
    // Runs work later on the UI thread (the box must not open inside the
    // window's creation).
    std::function<void(std::function<void()>)> postToUi;
    std::function<void(const std::wstring& message, const std::wstring& title)> show;
    std::function<void(unsigned periodMs)> startRetries;
    std::function<void()> stopRetries;
    // The pages read the store again.
    std::function<void()> reload;
    // A language text (section KB.DIALOG).
    std::function<std::wstring(int)> text;
  };

  // How often a file held by another program is tried again.
  static constexpr unsigned kRetryPeriodMs = 2000;
  // The title of the message.
  static constexpr int kTitleText = 915;

  explicit StoreNotice(Host host);

  // After every open of the store: says what it found, if anything, and
  // starts the retries when the file is held.
  void Opened(SettingsStore& store);
  // One retry: when the file is free now, the retries stop and the pages
  // read it again.
  void Retry(SettingsStore& store);

  // The message for a condition of the file at `path`; empty for None.
  static std::wstring Message(const StoreCondition& condition, const std::string& path,
                              const std::function<std::wstring(int)>& text);

 private:
  Host m_host;
  bool m_retrying = false;
  std::wstring m_lastMessage;
};
