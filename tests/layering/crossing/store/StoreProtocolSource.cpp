// The store implementing a source the device layer declares.
#include "store/StoreProtocolSource.h"

#include "device/ProtocolSource.h"
