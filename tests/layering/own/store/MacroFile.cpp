// A macro file checked against the store's own play limits.
#include "store/MacroFile.h"

#include "store/MacroPlayback.h"
