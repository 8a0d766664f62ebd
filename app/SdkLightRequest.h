#pragma once
// A lighting program's mode update (OpenRGB's UpdateMode or SaveMode) as
// the light request the keyboard core checks.  The client sends every
// field of the mode; the request holds only what the mode offers and the
// client changed, so that the core checks (and may refuse) what the client
// asked for, not what it left as it was.  Pure function; any thread.
#include "app/service/LightRequest.h"
#include "sdk/SdkProtocol.h"
#include "model/Records.h"

// `row` is the stored row of the mode the client chose; `deviceType` picks
// how its direction is stored.
LightRequest SdkLightRequest(const LightSetting& row, const sdk::Mode& wanted, int deviceType);
