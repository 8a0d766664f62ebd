// A page reaches the store through the rules.
#include "app/pages/MacroPage.h"

#include "macros/MacroRules.h"
#include "store/ProfileRules.h"
