#pragma once
// The home the benchmarks that start the built kestrel give it: a folder
// of its own for its settings and its private runtime folder, the virtual
// keyboard (wired) driven by `control` (lines "key=value"), and the polled
// device monitor.  The environment is this process's, which the started
// program inherits.  Main thread, before the program starts.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

// `fresh`: the folder is emptied first (the first start ever).
inline void PrepareProgramHome(const std::string& home, bool fresh, const std::string& control) {
  if (fresh) std::filesystem::remove_all(home);
  std::filesystem::create_directories(home + "/run");
  std::filesystem::permissions(home + "/run", std::filesystem::perms::owner_all);
  std::ofstream(home + "/keyboard.control") << control;
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
  setenv("KESTREL_VK_CONTROL", (home + "/keyboard.control").c_str(), 1);
  setenv("KESTREL_DEVICE_MONITOR", "poll", 1);
}

}  // namespace bench
