#pragma once
// The gallery's third window: every basic, status and colour control in
// each of its states (normal, hover, pressed, checked or focused,
// disabled), built as the pages build them, with the window's shadow, for
// people to look at and for the screenshot test
// (taviui-gallery --controls --screenshot FILE).
#include <string>

#include "toolkit/core/Types.h"

namespace gallery {

constexpr int kControlsWidth = 800;
constexpr int kControlsHeight = 560;

// The state columns: where each column's controls start.
enum StateColumn { kNormal = 0, kHover = 1, kPressed = 2, kChecked = 3, kDisabled = 4, kStateColumns = 5 };
constexpr int ColumnX(int column) { return 160 + column * 122; }

// The rows: the top of each row's controls.
constexpr int kButtonRow = 40;      // MButton 100 x 34
constexpr int kImageButtonRow = 86; // CImageButton 30 x 30
constexpr int kCheckRow = 128;      // CCheckButton 110 x 24
constexpr int kRadioRow = 162;      // CRadioButton 110 x 24
constexpr int kSwatchRow = 196;     // CColorButton 30 x 30
constexpr int kEditRow = 238;       // MEdit 112 x 32
constexpr int kSliderRow = 280;     // MSlider 116 x 36
constexpr int kUpgradeRow = 326;    // UpgradeButton 100 x 34
constexpr int kTextRow = 372;       // MText samples
constexpr int kStatusRow = 410;     // pictures, battery, devices, wheel

constexpr CSize kButtonSize(100, 34);
constexpr CSize kImageButtonSize(30, 30);
constexpr CSize kCheckSize(110, 24);
constexpr CSize kSwatchSize(30, 30);
constexpr COLORREF kSwatchColour = RGB(230, 60, 40);

// Runs the controls dialog until it is closed; with a screenshot path,
// writes what the window shows after its first paint and closes.
int RunControls(const std::string& screenshot);

}  // namespace gallery
