// Entry point of Kestrel: start-up, then the main window until it closes.
#include <clocale>
#include <cstdio>
#include <cstring>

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
  options.startHidden = context.startHidden;
  KeyboardDlg dialog(options);
  if (!dialog.CreateMainWindow()) {
    std::fprintf(stderr, "kestrel: the main window cannot be created\n");
    return 1;
  }
  return dialog.RunModal();
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before anything else, so that it works without a display (the
  // package check runs it on a build machine).
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("kestrel %s\n", KESTREL_VERSION);
    return 0;
  }
  // The locale's code set decides how 8-bit language and XML files read.
  std::setlocale(LC_CTYPE, "");
  StartupOptions options;
  options.instance = platform::ProgramInstance();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], kStartHiddenFlag) == 0) options.startHidden = true;
  }
  return RunStartup(options, RunMainWindow);
}
