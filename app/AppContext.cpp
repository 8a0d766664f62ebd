#include "app/AppContext.h"

#include <mutex>

#include "platform/Paths.h"
#include "platform/UiLanguage.h"

namespace {

std::mutex g_deviceNameMutex;
std::wstring g_deviceName = L"Kestrel";

}  // namespace

std::atomic<int> LanguageId{platform::kEnglishUnitedStates};

std::wstring DeviceName() {
  std::scoped_lock lock(g_deviceNameMutex);
  return g_deviceName;
}

void SetDeviceName(const std::wstring& name) {
  std::scoped_lock lock(g_deviceNameMutex);
  g_deviceName = name;
}

std::wstring ModuleFolder() { return platform::ModuleFolder(); }

std::wstring UserDataFolder() { return platform::UserDataFolder(DeviceName()); }

std::wstring DatabaseFolder() { return UserDataFolder() + L"db"; }
