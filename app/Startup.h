#pragma once
// Start-up of the program (the window-system half of it; the choices it
// makes on the way are in app/StartupChoices.h), in its fixed order: the device name from
// config.xml, the single-instance check with its hand-over, the language,
// the module instance, the data folders.  The last step, creating and
// running the main window, is handed in by the caller, so that start-up can
// run with the real window, with a stand-in while there is none, and in
// tests.
//
// Runs on the main thread, before any window exists.
#include <functional>
#include <string>

#include "app/StartupChoices.h"
#include "toolkit/core/Manager.h"

class HandOver;

// What start-up has settled by the time the main window is created.
struct StartupContext {
  explicit StartupContext(HandOver& requests) : handOver(requests) {}

  // Where the requests of later starts and of outside senders wait for the
  // main window (it calls SetTarget once it can take them).
  HandOver& handOver;
  std::wstring programFolder;
  std::wstring userDataFolder;
  std::wstring databaseFolder;
  // False when the database folder could not be created or written; this
  // was reported on stderr and the run goes on without stored settings.
  bool dataFolderUsable = false;
  // False when no instance channel could be opened (later starts then find
  // the lock but cannot ask this one to show itself).
  bool channelOpen = false;
  // The window starts in the tray (StartupOptions::startHidden).
  bool startHidden = false;
};

// Creates the main window, runs it until it closes and returns the exit
// code of the program.
using MainWindowStep = std::function<int(StartupContext& context)>;

struct StartupOptions {
  // Where config.xml is read from; empty means the program's own folder.
  std::wstring programFolder;
  Manager::InstanceHandle instance = nullptr;
  // Started with --hidden (the login start): the window starts in the tray,
  // and when another instance runs it is left as it is.
  bool startHidden = false;
};

// The command-line flag that starts the program hidden in the tray.
constexpr char kStartHiddenFlag[] = "--hidden";

// The whole start-up.  Returns 0 when another instance runs (unless
// starting hidden, it has been asked to show its window), 1 when it runs but
// did not take that request (said on stderr); otherwise what
// `runMainWindow` returns.
int RunStartup(const StartupOptions& options, const MainWindowStep& runMainWindow);
