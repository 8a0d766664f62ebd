#include "lighting/LiveLightStep.h"

#include <algorithm>

#include "device/ReportProtocol.h"
#include "lighting/ColourStyles.h"
#include "model/LightCapability.h"
#include "lighting/ScreenLight.h"
#include "lighting/Visualizer.h"
#include "model/KeyboardLayout.h"

namespace {

template <typename ColourAt>
void GridColours(const KeyboardLayout& layout, ColourAt colourAt, std::vector<KeyColour>& colours) {
  colours.clear();
  // Storage for the whole grid at once (the first frame only, when the
  // caller reuses its vector).
  colours.reserve(static_cast<std::size_t>(std::max(0, layout.GridRows() * layout.GridColumns())));
  for (int row = 0; row < layout.GridRows(); ++row) {
    for (int column = 0; column < layout.GridColumns(); ++column) {
      const int code = layout.GridCell(row, column);
      if (code == KeyboardLayout::kEmptyCell) continue;
      colours.push_back({static_cast<std::uint32_t>(code), colourAt(column, row)});
    }
  }
}

}  // namespace

LiveLightStep::LiveLightStep(Visualizer& visualizer, ScreenLight& screenLight)
    : m_visualizer(visualizer), m_screenLight(screenLight) {}

std::vector<KeyColour> LiveLightStep::MusicColours(const LightPicture& picture, const KeyboardLayout& layout) {
  std::vector<KeyColour> colours;
  MusicColours(picture, layout, colours);
  return colours;
}

void LiveLightStep::MusicColours(const LightPicture& picture, const KeyboardLayout& layout,
                                 std::vector<KeyColour>& into) {
  into.clear();
  const int rows = layout.GridRows(), columns = layout.GridColumns();
  if (rows < 1 || columns < 1) return;
  const int columnStep = (kPictureColumns - 1) / columns;
  const int rowStep = (kPictureRows - 2) / rows;
  GridColours(
      layout, [&](int column, int row) { return picture.At(column * columnStep, row * rowStep + 2 + rowStep / 2); },
      into);
}

std::uint64_t LiveLightStep::MusicRows(const KeyboardLayout& layout) {
  const int rows = layout.GridRows(), columns = layout.GridColumns();
  if (rows < 1 || columns < 1) return kAllPictureRows;
  const int rowStep = (kPictureRows - 2) / rows;
  std::uint64_t mask = 0;
  for (int row = 0; row < rows; ++row) {
    const int y = row * rowStep + 2 + rowStep / 2;
    if (y >= 0 && y < kPictureRows) mask |= std::uint64_t{1} << y;
  }
  return mask;
}

PictureColumns LiveLightStep::MusicColumns(const KeyboardLayout& layout) {
  const int rows = layout.GridRows(), columns = layout.GridColumns();
  if (rows < 1 || columns < 1) return kAllPictureColumns;
  const int columnStep = (kPictureColumns - 1) / columns;
  PictureColumns mask{};
  for (int column = 0; column < columns; ++column) {
    const int x = column * columnStep;
    if (x >= 0 && x < kPictureColumns) mask[static_cast<std::size_t>(x / 64)] |= std::uint64_t{1} << (x % 64);
  }
  return mask;
}

void LiveLightStep::ScreenColours(const KeyboardLayout& layout, std::vector<KeyColour>& into) const {
  GridColours(layout, [&](int column, int row) { return m_screenLight.CellColour(column, row); }, into);
}

void LiveLightStep::ShowSources(int capabilities, bool shown) {
  const bool music = shown && (capabilities & LightCapability::Music);
  m_visualizer.SetEnabled(music);
  m_screenLight.SetEnabled(shown && !music && (capabilities & LightCapability::Screen));
}

std::vector<KeyColour> LiveLightStep::Run(int capabilities, const KeyboardLayout& layout, ReportProtocol& protocol,
                                          const ProtocolInputs& inputs) {
  std::vector<KeyColour> colours;
  Run(capabilities, layout, protocol, inputs, colours);
  return colours;
}

void LiveLightStep::Run(int capabilities, const KeyboardLayout& layout, ReportProtocol& protocol,
                        const ProtocolInputs& inputs, std::vector<KeyColour>& colours) {
  colours.clear();
  if (capabilities & LightCapability::Music) {
    // The frame is made for this tick, so each one streamed is fresh and
    // none is made in between that nobody reads; and only its cells that
    // the keys sample are painted.
    // Which cells those are depends on the grid's size alone, so they are
    // worked out again only when that changes.
    if (layout.GridRows() != m_sampledGridRows || layout.GridColumns() != m_sampledGridColumns) {
      m_visualizer.SetSampledRows(MusicRows(layout));
      m_visualizer.SetSampledColumns(MusicColumns(layout));
      m_sampledGridRows = layout.GridRows();
      m_sampledGridColumns = layout.GridColumns();
    }
    if (m_visualizer.Enabled()) m_visualizer.RenderRequestedFrame();
    m_visualizer.ReadPicture([&](const LightPicture& picture) { MusicColours(picture, layout, colours); });
  } else if (capabilities & LightCapability::Screen) {
    // Black from a screen that cannot be read says nothing about the
    // screen; the page tells the user instead.
    if (m_screenLight.State() == ScreenLightState::Capturing) ScreenColours(layout, colours);
    m_screenLight.RequestCapture();
  }
  if (!colours.empty() && inputs.connectionMode == 0) protocol.StreamFrame(inputs, layout, colours);
}
