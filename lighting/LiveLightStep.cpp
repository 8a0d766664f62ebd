#include "lighting/LiveLightStep.h"

#include <algorithm>

#include "device/ReportProtocol.h"
#include "lighting/LightCapability.h"
#include "lighting/ScreenLight.h"
#include "lighting/Visualizer.h"
#include "model/KeyboardLayout.h"

namespace {

template <typename ColourAt>
std::vector<KeyColour> GridColours(const KeyboardLayout& layout, ColourAt colourAt) {
  std::vector<KeyColour> colours;
  // One allocation a frame, not one for each time the list would grow.
  colours.reserve(static_cast<std::size_t>(std::max(0, layout.GridRows() * layout.GridColumns())));
  for (int row = 0; row < layout.GridRows(); ++row) {
    for (int column = 0; column < layout.GridColumns(); ++column) {
      const int code = layout.GridCell(row, column);
      if (code == KeyboardLayout::kEmptyCell) continue;
      colours.push_back({static_cast<std::uint32_t>(code), colourAt(column, row)});
    }
  }
  return colours;
}

}  // namespace

LiveLightStep::LiveLightStep(Visualizer& visualizer, ScreenLight& screenLight)
    : m_visualizer(visualizer), m_screenLight(screenLight) {}

std::vector<KeyColour> LiveLightStep::MusicColours(const LightPicture& picture, const KeyboardLayout& layout) {
  const int rows = layout.GridRows(), columns = layout.GridColumns();
  if (rows < 1 || columns < 1) return {};
  const int columnStep = (kPictureColumns - 1) / columns;
  const int rowStep = (kPictureRows - 2) / rows;
  return GridColours(layout, [&](int column, int row) {
    return picture.At(column * columnStep, row * rowStep + 2 + rowStep / 2);
  });
}

std::vector<KeyColour> LiveLightStep::ScreenColours(const KeyboardLayout& layout) const {
  return GridColours(layout, [&](int column, int row) { return m_screenLight.CellColour(column, row); });
}

void LiveLightStep::ShowSources(int capabilities, bool shown) {
  const bool music = shown && (capabilities & LightCapability::Music);
  m_visualizer.SetEnabled(music);
  m_screenLight.SetEnabled(shown && !music && (capabilities & LightCapability::Screen));
}

std::vector<KeyColour> LiveLightStep::Run(int capabilities, const KeyboardLayout& layout, ReportProtocol& protocol,
                                          const ProtocolInputs& inputs) {
  std::vector<KeyColour> colours;
  if (capabilities & LightCapability::Music) {
    m_visualizer.ReadPicture([&](const LightPicture& picture) { colours = MusicColours(picture, layout); });
  } else if (capabilities & LightCapability::Screen) {
    // Black from a screen that cannot be read says nothing about the
    // screen; the page tells the user instead.
    if (m_screenLight.State() == ScreenLightState::Capturing) colours = ScreenColours(layout);
    m_screenLight.RequestCapture();
  }
  if (!colours.empty() && inputs.connectionMode == 0) protocol.StreamFrame(inputs, layout, colours);
  return colours;
}
