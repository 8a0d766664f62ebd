// A page split over two files includes its own header.
#include "app/pages/LightPage.h"
#include "app/pages/PageHost.h"
