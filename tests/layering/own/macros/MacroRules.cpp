// The macro rules build on the store.
#include "macros/MacroRules.h"

#include "store/MacroPlayback.h"
#include "store/SettingsStore.h"
