// The keyboard's description asking the protocol family table itself.
#include "model/ApplyConfiguration.h"

#include "device/ProtocolFamily.h"
