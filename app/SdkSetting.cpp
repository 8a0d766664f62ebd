#include "app/SdkSetting.h"

#include <string>

#include "app/Registry.h"

bool IsUsableSdkPort(int port) { return port >= kLeastSdkPort && port <= kLargestSdkPort; }

SdkSetting ReadSdkSetting() {
  SdkSetting setting;
  setting.enabled = ReadRegistryInt(L"sdk_server") == 1;
  setting.storedChanges = ReadRegistryInt(L"sdk_save_mode") == 1;
  const int port = ReadRegistryInt(L"sdk_port");
  if (IsUsableSdkPort(port)) setting.port = static_cast<std::uint16_t>(port);
  return setting;
}

void WriteSdkSetting(const SdkSetting& setting) {
  // Reading first makes the folder when this is the first value stored.
  ReadRegistryInt(L"sdk_server");
  WriteRegistryString(L"sdk_server", setting.enabled ? L"1" : L"0");
  WriteRegistryString(L"sdk_port", std::to_wstring(setting.port));
  WriteRegistryString(L"sdk_save_mode", setting.storedChanges ? L"1" : L"0");
}
