// A macro file checked with the rules that read the store.
#include "store/MacroFile.h"

#include "macros/MacroRules.h"
