#pragma once
// Which language text tells the user why the firmware tool's download did
// not end with the tool running, and what to do about it.
//
// A pure function; any thread.
#include "support/FirmwareToolDownload.h"

// The text id for a result other than ToolStarted (which has no failure
// text; the plain "not downloaded" one is given for it).
int FirmwareFailureTextId(FirmwareToolResult result);
