#include "lighting/MusicLightSettings.h"

#include "lighting/Visualizer.h"
#include "store/SettingsStore.h"

namespace {
constexpr int kMusicLayerId = 1;
constexpr int kRgbForegroundStyle = 17;
constexpr int kPlainForegroundStyle = 1;
}  // namespace

MusicLightSettings::MusicLightSettings(SettingsStore& store, Visualizer& visualizer)
    : m_store(store), m_visualizer(visualizer) {}

bool MusicLightSettings::Load(const std::wstring& layerName, bool rgbKeyboard, MusicLayer& shown) {
  m_visualizer.SetEnabled(false);
  if (m_store.DbCountMusicLayers() == 0) {
    m_store.DbAddMusicLayer(layerName, rgbKeyboard ? kRgbForegroundStyle : kPlainForegroundStyle);
    m_store.DbSelectMusicLayer();
  }
  const int selected = m_store.DbGetSelectedMusicLayer();
  if (selected == 0 || !m_store.DbGetMusicLayer(selected, shown)) return false;
  m_visualizer.OpenCapture();
  m_visualizer.ChangeSettings([&](VisualizerSettings& s) {
    s.gain = shown.fore_amplitude;
    s.backgroundStyle = shown.backmode;
    s.foregroundStyle = shown.foremode;
    s.backgroundBrightness = shown.backb_right;
  });
  return true;
}

bool MusicLightSettings::Change(MusicSetting setting, int value) {
  switch (setting) {
    case MusicSetting::ForegroundStyle: m_visualizer.SetForegroundStyle(value); break;
    case MusicSetting::GainSlider: m_visualizer.SetGain(value * kGainPerSliderStep); break;
    case MusicSetting::BackgroundStyle: m_visualizer.SetBackgroundStyle(value); break;
    case MusicSetting::BackgroundBrightness: m_visualizer.SetBackgroundBrightness(value); break;
  }
  MusicLayer layer;
  if (!m_store.DbGetMusicLayer(kMusicLayerId, layer)) return false;
  switch (setting) {
    case MusicSetting::ForegroundStyle: layer.foremode = value; break;
    case MusicSetting::GainSlider: layer.fore_amplitude = value * kGainPerSliderStep; break;
    case MusicSetting::BackgroundStyle: layer.backmode = value; break;
    case MusicSetting::BackgroundBrightness: layer.backb_right = value; break;
  }
  return m_store.DbUpdateMusicLayer(layer);
}
