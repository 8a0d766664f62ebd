// A page holding the settings store instead of its rules.
#include "app/pages/MacroPage.h"

#include "store/SettingsStore.h"
