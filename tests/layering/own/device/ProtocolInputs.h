// The records every layer passes around are not the store.
#include "store/Records.h"
