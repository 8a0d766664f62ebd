// The platform layer reading the keyboard's layout.
#include "platform/InstanceLock.h"

#include "model/KeyboardLayout.h"
