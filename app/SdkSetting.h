#pragma once
// Whether lighting programs may drive the keyboard through Kestrel, and the
// port they connect to: stored beside the language and the scale
// ("sdk_server" 0 or 1, "sdk_port"), shared by the window's settings page
// and kestrelctl.  Off until the user turns it on.  Whether a lighting
// program may also keep a mode in the stored settings (its "save mode")
// is a choice of its own ("sdk_save_mode" 0 or 1), off until allowed.
//
// Any thread.
#include <cstdint>

#include "model/SdkPort.h"

struct SdkSetting {
  bool enabled = false;
  std::uint16_t port = kSdkDefaultPort;
  bool storedChanges = false;
};

// A missing or unusable port is the protocol's usual one; 0 and ports
// above 65535 are not kept.
SdkSetting ReadSdkSetting();
void WriteSdkSetting(const SdkSetting& setting);
// The ports a user may choose: the lower ones need root.
inline constexpr int kLeastSdkPort = 1024;
inline constexpr int kLargestSdkPort = 65535;
bool IsUsableSdkPort(int port);
