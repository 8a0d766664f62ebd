#pragma once
// Whether a notice on the desktop tells of profile changes the user did
// not make in the window (on unless unchecked on the settings page).
// Kept with the program's other stored values (app/Registry.h).  Any
// thread.

bool ProfileNoticesWanted();
void StoreProfileNoticesWanted(bool wanted);
