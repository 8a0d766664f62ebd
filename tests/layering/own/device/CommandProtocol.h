// The protocol sends the records and reads them through its source, both
// below it in model/.
#include "model/ProtocolSource.h"
#include "model/Records.h"
