// The store implements the protocol's source, which lies below both.
#include "store/StoreProtocolSource.h"

#include "model/ProtocolSource.h"
