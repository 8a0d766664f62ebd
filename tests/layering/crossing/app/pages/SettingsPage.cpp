// A page that reaches into another page.
#include "app/pages/SettingsPage.h"

#include "app/pages/LightPage.h"
