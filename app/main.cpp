// Entry point of Kestrel: start-up, then the main window until it closes.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/KeyboardDlg.h"
#include "app/Registry.h"
#include "app/Startup.h"
#include "platform/DisplayFailure.h"
#include "platform/ProgramInstance.h"
#include "platform/UiLoop.h"
#include "platform/UiScale.h"

namespace {

constexpr char kUsage[] =
    "Usage: kestrel [--hidden]\n"
    "Opens the settings window of the Kestrel K87 keyboard.\n"
    "\n"
    "Options:\n"
    "  --hidden   start in the tray without showing the window\n"
    "             (when Kestrel already runs, leave it as it is)\n"
    "  --version  print the version and exit\n"
    "  --help     print this help and exit\n"
    "\n"
    "The same settings can be changed without a window with kestrelctl.\n";

// One line that says why no window can open and what to do about it: the
// usual cause is a start from a text console or a remote shell.
void ReportNoDisplay() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') {
    std::fprintf(stderr,
                 "kestrel: cannot open a window: DISPLAY is not set; start kestrel from a desktop session "
                 "(or set DISPLAY, e.g. DISPLAY=:0 kestrel), or use kestrelctl\n");
  } else {
    // The X libraries' own words, when they gave any, say which it was.
    const std::string said = platform::DisplayFailure();
    const std::string why = said.empty() ? "it refused the connection or is not running" : said;
    std::fprintf(stderr,
                 "kestrel: cannot open a window on the X display %s (%s); start kestrel from a desktop session "
                 "on that display, or use kestrelctl\n",
                 name, why.c_str());
  }
}

int RunMainWindow(StartupContext& context) {
  if (!platform::OpenDisplay()) {
    ReportNoDisplay();
    return 1;
  }
  // Before the first window: every window takes the scale it is made with.
  platform::SetUiScale(platform::StartUiScale(ReadStoredScale(), KeyboardDlg::kWidth, KeyboardDlg::kHeight));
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
  // The options are read before anything else, so that --version and --help
  // work without a display (the package check runs them on a build machine)
  // and a mistyped option ends the run before it takes the instance lock.
  StartupOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("kestrel %s\n", KESTREL_VERSION);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], kStartHiddenFlag) == 0) {
      options.startHidden = true;
      continue;
    }
    std::fprintf(stderr, "kestrel: unknown option '%s'; kestrel --help lists the options\n", argv[i]);
    return 2;
  }
  // The locale's code set decides how 8-bit language and XML files read.
  std::setlocale(LC_CTYPE, "");
  options.instance = platform::ProgramInstance();
  return RunStartup(options, RunMainWindow);
}
