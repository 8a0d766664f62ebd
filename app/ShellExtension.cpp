#include "app/ShellExtension.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::vector<std::string> DataFolders() {
  std::vector<std::string> folders;
  std::string home = Environment("XDG_DATA_HOME");
  if (home.empty() && !Environment("HOME").empty()) home = Environment("HOME") + "/.local/share";
  if (!home.empty()) folders.push_back(home);
  std::string system = Environment("XDG_DATA_DIRS");
  if (system.empty()) system = "/usr/local/share:/usr/share";
  std::istringstream list(system);
  std::string folder;
  while (std::getline(list, folder, ':')) {
    if (!folder.empty()) folders.push_back(folder);
  }
  return folders;
}

}  // namespace

bool OnGnomeDesktop() {
  std::istringstream desktops(Environment("XDG_CURRENT_DESKTOP"));
  std::string desktop;
  while (std::getline(desktops, desktop, ':')) {
    if (desktop == "GNOME") return true;
  }
  return false;
}

bool ShellExtensionInstalled() {
  std::error_code error;
  for (const std::string& folder : DataFolders()) {
    const std::filesystem::path metadata =
        std::filesystem::path(folder) / "gnome-shell/extensions" / kShellExtensionUuid / "metadata.json";
    if (std::filesystem::is_regular_file(metadata, error)) return true;
  }
  return false;
}

std::string ShellExtensionEnableCommand() { return std::string("gnome-extensions enable ") + kShellExtensionUuid; }
