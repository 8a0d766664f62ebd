// The lighting model drawing with the toolkit's canvas.
#include "lighting/KeyPicture.h"

#include "toolkit/core/Canvas.h"
