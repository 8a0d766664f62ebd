// A protocol reading the settings store itself.
#include "device/CommandProtocol.h"

#include "store/SettingsStore.h"
