#pragma once
// The music light's stored settings (the selected row of
// t_musiclayer_data, always layer 1) and their way into the Visualizer.
//
// Thread rules: the UI thread or the worker, one at a time (the store is
// serialised; the Visualizer takes its frame lock for every change).
#include <string>

#include "model/Records.h"

class SettingsStore;
class Visualizer;

enum class MusicSetting { ForegroundStyle, GainSlider, BackgroundStyle, BackgroundBrightness };

class MusicLightSettings {
 public:
  // The gain slider shows the stored gain divided by this.
  static constexpr int kGainPerSliderStep = 5;

  MusicLightSettings(SettingsStore& store, Visualizer& visualizer);

  // Creates layer 1 when the store has none (named `layerName`, colour
  // style 17 on RGB keyboards and 1 on others) and selects it; reads the
  // selected layer into `shown` and gives its settings to the Visualizer,
  // whose capture is reopened.  Rendering is left off: the caller turns it
  // on when the music light is shown.  False when no layer can be read.
  bool Load(const std::wstring& layerName, bool rgbKeyboard, MusicLayer& shown);

  // A setting changed on the page: the Visualizer gets it first, then
  // layer 1 is stored.  The gain comes as the slider's value.
  bool Change(MusicSetting setting, int value);

 private:
  SettingsStore& m_store;
  Visualizer& m_visualizer;
};
