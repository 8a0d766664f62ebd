#pragma once
// The screen light's reduction of a whole screen to 18 x 6 colours: first a
// stretch to 480 x 270 (one screen pixel per picture pixel, as a blit does),
// then the average of each 18 x 6 cell's block of that picture, so that a
// cell's colour stands for a large part of the screen.
//
// Thread rules: any thread; keeps no state.
#include <array>
#include <cstdint>

#include "platform/ScreenCapture.h"

constexpr int kStretchWidth = 480;
constexpr int kStretchHeight = 270;
constexpr int kCellPictureColumns = 18;
constexpr int kCellPictureRows = 6;

// Cell (column, row) at column * kCellPictureRows + row, in the Windows RGB
// layout (red in bits 0-7).
using CellPicture = std::array<std::uint32_t, kCellPictureColumns * kCellPictureRows>;

void ReduceScreen(const platform::ScreenPixels& screen, CellPicture& cells);
