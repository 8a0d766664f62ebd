#include "app/Startup.h"

#include <cstdio>
#include <string>

#include "app/AppContext.h"
#include "app/HandOver.h"
#include "platform/InstanceLock.h"
#include "platform/Paths.h"
#include "platform/TextConvert.h"

int RunStartup(const StartupOptions& options, const MainWindowStep& runMainWindow) {
  // HandOver outlives the instance lock, whose listener thread delivers to it.
  HandOver handOver;
  StartupContext context{handOver};
  context.programFolder =
      options.programFolder.empty() ? platform::ModuleFolder() : options.programFolder;
  if (!context.programFolder.empty() && context.programFolder.back() != L'/') {
    context.programFolder += L'/';
  }

  // An empty name would leave every folder and lock without a name of its
  // own, so only a real name replaces the built-in one.
  const std::wstring name = ReadDeviceName(context.programFolder + L"config.xml");
  if (!name.empty()) SetDeviceName(name);
  // The toolkit keeps its own copy for the windows that show it.
  Manager::SetDeviceName(DeviceName());

  const std::wstring deviceName = DeviceName();
  const std::wstring dataFolder = platform::UserDataFolder(deviceName);
  platform::InstanceLock instance(deviceName, dataFolder);
  if (!instance.IsFirst()) {
    if (!options.startHidden &&
        !platform::InstanceLock::SendToRunningInstance(deviceName, dataFolder, platform::InstanceRequest{})) {
      // The lock is held, so the program runs, but it does not answer: it
      // is stopped or hangs.  Leaving without a word would look like a
      // start that did nothing.
      const std::string program = platform::ToUtf8(deviceName);
      std::fprintf(stderr,
                   "%s: %s is already running but does not answer (it may be stopped or hanging); "
                   "end it (kestrelctl quit, or end its process) and start %s again\n",
                   program.c_str(), program.c_str(), program.c_str());
      return 1;
    }
    return 0;
  }
  context.startHidden = options.startHidden;
  context.channelOpen = instance.StartListening(
      [&handOver](const platform::InstanceRequest& request) { handOver.Deliver(request); });

  StartLanguage();
  Manager::SetInstance(options.instance);

  context.userDataFolder = dataFolder;
  context.databaseFolder = DatabaseFolder();
  context.dataFolderUsable = PrepareDatabaseFolder(context.databaseFolder);

  return runMainWindow(context);
}
