#pragma once
// The session-light choices as the settings store keeps them: program-wide
// rows of t_configdata, one per choice, spelled as SessionLightWord spells
// them.  A missing or unreadable row reads as its default, so a store made
// before these choices existed (or one that restoring defaults recreated)
// gives the defaults.
//
// Threads: whichever thread owns the store's use at the time; the store
// serialises its own access.
#include "lighting/SessionLight.h"

class SettingsStore;

SessionLightChoices LoadSessionLightChoices(SettingsStore& store);
// True when every choice was stored.
bool SaveSessionLightChoices(SettingsStore& store, const SessionLightChoices& choices);
