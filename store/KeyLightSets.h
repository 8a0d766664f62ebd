#pragma once
// The per-key colour sets of the three colour schemes: scheme n keeps its
// colours under light id 128 + n, so scheme 0's are the user's set.  A
// scheme that was never painted shows (and sends) scheme 0's colours until
// it is painted itself.
// Thread rules: as SettingsStore.
#include <vector>

#include "model/Records.h"

class SettingsStore;

// The colours of scheme `scheme` (0-2), or scheme 0's while it has none;
// the number of rows appended to `list`.
int ListSchemeKeyLights(SettingsStore& store, int scheme, std::vector<KeyLight>& list);

// Replaces the rows of light id `lightId` with `list` (whose rows carry that
// light id) in one transaction, leaving every other set alone.  Consumes
// the list; the number of rows stored (all of them, or 0 when nothing
// changed).
int ReplaceKeyLightSet(SettingsStore& store, int lightId, std::vector<KeyLight>& list);
