#pragma once
// Performs the software actions that keys carry (message 1092): start a
// program, open an address, type a text, switch the shown profile.  The
// action rows are read from the store; nothing is written to the keyboard.
//
// A text is typed by pasting: it is put on the clipboard, Ctrl+V is
// synthesised (its keys are always released again), and once the target
// has taken the text, or after a second at most, the clipboard gets back
// what it held before (or is left empty when it held nothing).
//
// Thread: UI thread only.
#include <chrono>
#include <functional>
#include <string>

class SettingsStore;

class SoftwareActions {
 public:
  struct Host {
    std::function<SettingsStore&()> store;
    // Makes `profile` the shown profile (in memory only) and shows its keys.
    std::function<void(int profile)> showProfile;
    // Calls Tick() every `ms` milliseconds until stopped.
    std::function<void(unsigned ms)> startTicks;
    std::function<void()> stopTicks;
  };

  explicit SoftwareActions(Host host) : m_host(std::move(host)) {}
  ~SoftwareActions();
  SoftwareActions(const SoftwareActions&) = delete;
  SoftwareActions& operator=(const SoftwareActions&) = delete;

  // Runs the action with this id; an unknown id does nothing.
  void Run(int actionId);
  // The address an "open address" action opens: without a scheme and
  // without "www." anywhere in it, "www." is put in front.
  static std::wstring AddressToOpen(const std::wstring& address);

  void TypeText(const std::wstring& text);
  // Restores the clipboard once the paste was served or the wait is over.
  void Tick();
  bool RestorePending() const { return m_restorePending; }

 private:
  void RestoreClipboard();

  Host m_host;
  bool m_restorePending = false;
  bool m_hadPrevious = false;
  std::wstring m_previous;
  unsigned m_transfersAtPaste = 0;
  std::chrono::steady_clock::time_point m_restoreBy{};
};
