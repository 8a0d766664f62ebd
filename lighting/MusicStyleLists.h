#pragma once
// The colour styles the light page offers for the music light, each with the
// number of its text in the language file, in list order.
#include <array>

struct MusicStyleEntry {
  int textId;
  int style;
};

inline constexpr std::array<MusicStyleEntry, 11> kForegroundStyleList{{
    {106, 9}, {107, 13}, {108, 14}, {109, 17}, {110, 19}, {111, 1},
    {112, 2}, {113, 3}, {114, 4}, {115, 5}, {118, 7},
}};

inline constexpr std::array<MusicStyleEntry, 12> kBackgroundStyleList{{
    {117, 0}, {111, 1}, {112, 2}, {113, 3}, {114, 4}, {118, 7},
    {115, 5}, {106, 9}, {107, 13}, {108, 14}, {109, 17}, {110, 19},
}};
