// The instance channel reads the numbers of the messages taken from outside.
#include "platform/InstanceLock.h"

#include "model/OutsideMessages.h"
