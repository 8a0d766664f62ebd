#pragma once
// What the window benchmarks share: an X display (the run's, or a private
// Xvfb when there is none) and their window.  Failures are printed with the
// program's name.
// UI thread (the benchmark's main thread).
#include <cstdio>

#include "PrivateXServer.h"
#include "platform/UiLoop.h"
#include "toolkit/core/MDialog.h"

namespace bench {

// Opens $DISPLAY, or starts `server` when there is none.
inline bool OpenBenchDisplay(PrivateXServer& server, const char* program) {
  if (platform::OpenDisplay() || server.Start()) return true;
  std::fprintf(stderr, "%s: no X display and no Xvfb\n", program);
  return false;
}

// Creates `dialog` as a shown popup window over `client`.
inline bool CreateBenchWindow(MDialog& dialog, const char* program, const wchar_t* title, const CRect& client) {
  if (dialog.Create(0, title, platform::WS_POPUP | platform::WS_VISIBLE, 0, client)) return true;
  std::fprintf(stderr, "%s: the window could not be created\n", program);
  return false;
}

}  // namespace bench
