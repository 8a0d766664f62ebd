#pragma once
// Where the light settings sit among the stored rows: the light modes and
// the per-key colours are shared by all profiles and kept with one profile.
// Plain values; any thread.

// The profile whose rows hold the light settings of every profile.
constexpr int kLightProfile = 1;
// The light id of the user's own per-key colours; colour scheme n uses
// this + n.
constexpr int kUserKeyLightId = 128;
