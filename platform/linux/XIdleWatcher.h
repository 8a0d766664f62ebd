#pragma once
// The idle alarms of the X server named by $DISPLAY (see
// platform/IdleWatcher.h for the threads).
#include <memory>

#include "platform/IdleWatcher.h"

namespace platform {

// Never null; without a display or its idle counter not Available().
std::unique_ptr<IdleWatcher> StartXIdleWatcher(IdleListener& listener);

}  // namespace platform
