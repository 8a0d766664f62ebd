// The core's class table naming a control itself.
#include "toolkit/core/ControlFactory.h"

#include "toolkit/controls/MSlider.h"
