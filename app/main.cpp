// Entry point of Kestrel: start-up, then the main window until it closes.
#include <clocale>
#include <cstdio>

#include "app/KeyboardDlg.h"
#include "app/Startup.h"
#include "platform/ProgramInstance.h"
#include "platform/UiLoop.h"

namespace {

int RunMainWindow(StartupContext& context) {
  if (!platform::OpenDisplay()) {
    std::fprintf(stderr, "kestrel: cannot open the X display (is DISPLAY set?)\n");
    return 1;
  }
  KeyboardDlg::Options options;
  options.programFolder = context.programFolder;
  options.handOver = &context.handOver;
  KeyboardDlg dialog(options);
  if (!dialog.CreateMainWindow()) {
    std::fprintf(stderr, "kestrel: the main window cannot be created\n");
    return 1;
  }
  return dialog.RunModal();
}

}  // namespace

int main() {
  // The locale's code set decides how 8-bit language and XML files read.
  std::setlocale(LC_CTYPE, "");
  StartupOptions options;
  options.instance = platform::ProgramInstance();
  return RunStartup(options, RunMainWindow);
}
