// The light page's music settings: the colour styles, gain and background
// brightness that the music light draws with (stored in the music layer
// and given to the Visualizer), and the other family's effect, sensitivity,
// smoothing and colour, whose values the controller keeps.
#include <string>

#include "app/ControlAccess.h"
#include "app/pages/PageHost.h"
#include "toolkit/core/MDialog.h"
#include "app/pages/LightPage.h"
#include "model/LightCapability.h"
#include "lighting/MusicLightSettings.h"
#include "toolkit/controls/CColorButton.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/controls/MSlider.h"
#include "toolkit/core/MControl.h"

namespace {

constexpr ARGB kLabelColour = 0xFFD8D8D8;
constexpr int kGainSliderMax = 200;
constexpr int kGainSliderStart = 60;
constexpr int kBackgroundBrightnessMax = 100;
constexpr int kSensitivityMax = 200;
constexpr const wchar_t* kSmoothingTexts[] = {L"33ms", L"66ms", L"99ms"};

struct LabelText {
  unsigned id;
  int text;
};
constexpr LabelText kMusicLabels[] = {
    {LightPage::kForegroundLabel, 100}, {LightPage::kGainLabel, 102},
    {LightPage::kBackgroundLabel, 104}, {LightPage::kBackgroundBrightnessLabel, 105},
    {LightPage::kMusicEffectLabel, 100}, {LightPage::kSensitivityLabel, 103},
    {LightPage::kSmoothingLabel, 104},   {LightPage::kMusicColourLabel, 89},
};

// The two groups, each in its four rows: label, then its control.
constexpr unsigned kGroup[] = {LightPage::kForegroundLabel,          LightPage::kForegroundStyles,
                               LightPage::kGainLabel,                LightPage::kGain,
                               LightPage::kBackgroundLabel,          LightPage::kBackgroundStyles,
                               LightPage::kBackgroundBrightnessLabel, LightPage::kBackgroundBrightness};
constexpr unsigned kFeatureGroup[] = {LightPage::kMusicEffectLabel, LightPage::kMusicEffect,
                                      LightPage::kSensitivityLabel, LightPage::kSensitivity,
                                      LightPage::kSmoothingLabel,   LightPage::kSmoothing,
                                      LightPage::kMusicColourLabel, 0};

template <typename T>
T* As(MControl* control) {
  return dynamic_cast<T*>(control);
}

void SetSlider(MControl* control, int value) {
  if (auto* slider = As<MSlider>(control)) {
    slider->SetProgress(value);
    slider->UpdateControl(1);
  }
}

}  // namespace

void LightPage::BuildMusicControls(MControl* container) {
  for (const LabelText& label : kMusicLabels) {
    MControl* text = ui::CreateIn(container, L"MText", label.id, CRect(), nullptr, 0, 0);
    m_controls[label.id] = text;
    ui::SetTextColour(text, kLabelColour);
    ui::SetAlign(text, 0, 4);
  }
  for (const unsigned id : {kForegroundStyles, kBackgroundStyles, kMusicEffect, kSmoothing}) {
    MControl* combo = ui::CreateIn(container, L"MComboBox", id, CRect(), nullptr, 0, 1);
    m_controls[id] = combo;
    if (auto* box = As<MComboBox>(combo)) box->SetImage(L"img_combobox.png", 4);
  }
  m_foreground = m_controls[kForegroundStyles];
  m_background = m_controls[kBackgroundStyles];
  if (auto* box = As<MComboBox>(m_controls[kSmoothing])) {
    for (int i = 0; i < 3; ++i) box->AddItem(kSmoothingTexts[i], i);
    box->SetCurSel(0);
  }
  const struct {
    unsigned id;
    int maximum;
    int start;
  } sliders[] = {{kGain, kGainSliderMax, kGainSliderStart},
                 {kBackgroundBrightness, kBackgroundBrightnessMax, kBackgroundBrightnessMax},
                 {kSensitivity, kSensitivityMax, 0}};
  for (const auto& s : sliders) {
    MControl* control = ui::CreateIn(container, L"MSlider", s.id, CRect(), nullptr, 0, 1);
    m_controls[s.id] = control;
    ui::SetImage(control, L"img_slider_back.png", 1);
    if (auto* slider = As<MSlider>(control)) {
      slider->SetThumbImage(L"img_thumb.png");
      slider->SetMinProgress(0);
      slider->SetMaxProgress(s.maximum);
      slider->SetProgress(s.start);
      slider->SetShowText(0);
    }
  }
  for (unsigned id = kFirstMusicColour; id <= kLastMusicColour; ++id) {
    MControl* control = ui::CreateIn(container, L"CColorButton", id, CRect(), nullptr, 0, 1);
    m_controls[id] = control;
    if (auto* button = As<CColorButton>(control)) {
      button->SetGroupName(L"IDC_LIGHT_STC_MUSICCOLORS");
      // Red to white, as the preset colours 1-7.
      button->SetColor(PresetColourValue(static_cast<int>(id - kFirstMusicColour) + 1));
    }
  }
}

void LightPage::LayoutMusicControls(int left, int top, int rowHeight) {
  for (const unsigned* group : {kGroup, kFeatureGroup}) {
    for (int row = 0; row < 4; ++row) {
      const int y = top + row * rowHeight;
      ui::Place(Control(group[2 * row]), CRect(left, y, left + 200, y + 32));
      if (group[2 * row + 1]) ui::Place(Control(group[2 * row + 1]), CRect(left + 210, y, left + 470, y + 32));
    }
  }
  const int y = top + 3 * rowHeight;
  for (unsigned id = kFirstMusicColour; id <= kLastMusicColour; ++id) {
    const int x = left + 210 + static_cast<int>(id - kFirstMusicColour) * 29;
    ui::Place(Control(id), CRect(x, y + 4, x + 24, y + 28));
  }
}

void LightPage::MusicControlTexts() {
  for (const LabelText& label : kMusicLabels) ui::SetText(Control(label.id), Text(label.text));
  if (auto* effect = As<MComboBox>(Control(kMusicEffect))) {
    const int selected = effect->GetCurSel();
    effect->DelAllItems();
    effect->AddItem(Text(120), 0);
    effect->AddItem(Text(121), 1);
    effect->SetCurSel(selected >= 0 ? selected : 0);
  }
}

void LightPage::ShowMusicControls(const LightModeView& view) {
  for (const unsigned id : kGroup) ui::Show(Control(id), view.music && !view.featureMusic);
  for (const unsigned id : kFeatureGroup) {
    if (id) ui::Show(Control(id), view.featureMusic);
  }
  for (unsigned id = kFirstMusicColour; id <= kLastMusicColour; ++id) ui::Show(Control(id), view.featureMusic);
}

void LightPage::ShowMusicLayer(const MusicLayer& layer) {
  if (auto* combo = As<MComboBox>(m_foreground)) combo->SelectData(layer.foremode);
  if (auto* combo = As<MComboBox>(m_background)) combo->SelectData(layer.backmode);
  SetSlider(Control(kGain), layer.fore_amplitude / MusicLightSettings::kGainPerSliderStep);
  SetSlider(Control(kBackgroundBrightness), layer.backb_right);
}

bool LightPage::OnMusicMessage(unsigned id, unsigned wParam) {
  if (id == kForegroundStyles || id == kBackgroundStyles) {
    auto* combo = As<MComboBox>(Control(id));
    const int index = static_cast<int>(wParam);
    if (!m_music || !combo || index < 0 || index >= combo->GetItemCount()) return true;
    const int style = static_cast<int>(combo->GetItemData(index));
    m_music->Change(id == kForegroundStyles ? MusicSetting::ForegroundStyle : MusicSetting::BackgroundStyle, style);
    return true;
  }
  if (id == kGain || id == kBackgroundBrightness) {
    auto* slider = As<MSlider>(Control(id));
    if (!m_music || !slider) return true;
    m_music->Change(id == kGain ? MusicSetting::GainSlider : MusicSetting::BackgroundBrightness,
                    slider->GetProgress());
    return true;
  }
  // The feature family's own music settings: each control keeps its choice,
  // which nothing sends or stores.
  if (id == kMusicEffect || id == kSmoothing || id == kSensitivity) return true;
  if (id >= kFirstMusicColour && id <= kLastMusicColour) return true;
  return false;
}
