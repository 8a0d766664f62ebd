#include "app/pages/LightPage.h"

#include <cwchar>
#include <string>

#include "app/ControlAccess.h"
#include "app/pages/PageHost.h"
#include "toolkit/core/MDialog.h"
#include "app/LayoutPicture.h"
#include "app/pages/LivePreview.h"
#include "app/service/KeyboardService.h"
#include "device/DeviceTask.h"
#include "model/KeyCodes.h"
#include "lighting/EffectPreview.h"
#include "model/LightCapability.h"
#include "lighting/LightDirection.h"
#include "lighting/LightingModel.h"
#include "app/service/LightRules.h"
#include "lighting/MusicLightSettings.h"
#include "lighting/MusicStyleLists.h"
#include "lighting/ScreenLight.h"
#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/CColorButton.h"
#include "toolkit/controls/CRadioButton.h"
#include "toolkit/controls/CirclePalette.h"
#include "toolkit/controls/DListBox.h"
#include "toolkit/controls/MEdit.h"
#include "toolkit/controls/MSlider.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/controls/KeyboardCtrl.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/core/MControl.h"

namespace {

// "Needs the cable": the tip of a mode the wireless link cannot carry.
constexpr int kNeedsCable = 123;
constexpr DWORD kBlack = 0x000000;
constexpr std::uint32_t kRed = 0x0000FF;
constexpr ARGB kLabelColour = 0xFFD8D8D8;
// The mode's parameters: one column of rows under the picture.
constexpr int kLabelLeft = 290, kLabelRight = 420, kParameterLeft = 430, kParameterRight = 660;
constexpr int kParameterTop = 466, kRowHeight = 44;
// The swatches under the colour editor, in Windows RGB.
constexpr std::uint32_t kSwatches[] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF,
                                       0xFF00FF, 0xFFFF00, 0xFFFFFF, 0x000000};

// A light row's name is the number of its language text; a name that is
// no number names no text (0) rather than stopping the page.
int TextIdOfName(const std::wstring& name) {
  wchar_t* end = nullptr;
  const long id = std::wcstol(name.c_str(), &end, 10);
  return id > 0 && id < 100000 ? static_cast<int>(id) : 0;
}

int PartOf(std::uint32_t colour, int part) { return static_cast<int>((colour >> (8 * part)) & 0xFF); }

template <typename T>
T* As(MControl* control) {
  return dynamic_cast<T*>(control);
}

}  // namespace

LightPage::LightPage(PageHost& owner) : Page(owner, PageRange::Light) {}

LightPage::~LightPage() = default;

DListBox* LightPage::ModeList() const { return dynamic_cast<DListBox*>(m_modeList); }
KeyboardCtrl* LightPage::Keyboard() const { return dynamic_cast<KeyboardCtrl*>(m_keyboard); }

void LightPage::Build(MControl* container) {
  m_container = container;
  m_modeList = ui::CreateIn(container, L"DListBox", kModeList, CRect(), nullptr, 1, 1);
  if (DListBox* list = ModeList()) {
    list->SetImage(L"icon/icon_circle.png", 2);
    // All eighteen modes of the K87 fit without scrolling.
    list->SetItemHeight(30);
  }
  m_keyboard = ui::CreateIn(container, L"KeyboardCtrl", kKeyboard, CRect(), nullptr, 1, 1);
  // The mode's parameters and the colour editor (or the music settings)
  // stand in two columns under the picture.  Each is a layout of its own,
  // so that Tab goes down one column whole before the next: Tab orders
  // siblings by rows, which would alternate between the two.
  m_parameterColumn = ui::CreateIn(container, L"MTabLayout", 0, CRect(), nullptr, 1, 1);
  m_editorColumn = ui::CreateIn(container, L"MTabLayout", 0, CRect(), nullptr, 1, 1);
  BuildMusicControls(m_editorColumn);
  BuildParameters(m_parameterColumn);
  BuildColourEditor(m_editorColumn);
  // A plain text: it sends nothing, so it needs no id of its own.
  m_screenNotice = ui::CreateIn(container, L"MText", 0, CRect(), nullptr, 0, 0);
  ui::SetTextColour(m_screenNotice, 0xFFE0B050);
  ui::SetAlign(m_screenNotice, 0, 4);
  ApplyLanguage();
}

MControl* LightPage::Control(unsigned id) const {
  const auto found = m_controls.find(id);
  return found == m_controls.end() ? nullptr : found->second;
}

void LightPage::BuildParameters(MControl* container) {
  const auto label = [&](unsigned id) {
    m_controls[id] = ui::CreateIn(container, L"MText", id, CRect(), nullptr, 0, 0);
    ui::SetTextColour(m_controls[id], kLabelColour);
    ui::SetAlign(m_controls[id], 0, 4);
  };
  for (const unsigned id : {kBrightnessLabel, kSpeedLabel, kDirectionLabel, kColourLabel}) label(id);
  for (const unsigned id : {kBrightness, kSpeed}) {
    MControl* control = ui::CreateIn(container, L"MSlider", id, CRect(), nullptr, 0, 1);
    m_controls[id] = control;
    ui::SetImage(control, L"img_slider_back.png", 1);
    if (auto* slider = As<MSlider>(control)) {
      slider->SetThumbImage(L"img_thumb.png");
      slider->SetMinProgress(1);
      // Until a device description says otherwise.
      slider->SetMaxProgress(4);
      slider->SetShowText(0);
    }
  }
  const struct {
    unsigned id;
    const wchar_t* image;
    const wchar_t* group;
  } directions[] = {{kLeft, L"btn_direction_left.png", L"IDC_LIGHT_STC_DIRECTION1"},
                    {kRight, L"btn_direction_right.png", L"IDC_LIGHT_STC_DIRECTION1"},
                    {kUp, L"btn_direction_top.png", L"IDC_LIGHT_STC_DIRECTION2"},
                    {kDown, L"btn_direction_bottom.png", L"IDC_LIGHT_STC_DIRECTION2"}};
  for (const auto& d : directions) {
    MControl* control = ui::CreateIn(container, L"CRadioButton", d.id, CRect(), nullptr, 0, 1);
    m_controls[d.id] = control;
    ui::SetImage(control, d.image, 8);
    if (auto* radio = As<CRadioButton>(control)) radio->SetGroupName(d.group);
  }
  for (unsigned id = kFirstPreset; id <= kLastPreset; ++id) {
    MControl* control = ui::CreateIn(container, L"CColorButton", id, CRect(), nullptr, 0, 1);
    m_controls[id] = control;
    if (auto* button = As<CColorButton>(control)) {
      button->SetGroupName(L"IDC_LIGHT_STC_COLORS");
      button->SetColor(PresetColourValue(static_cast<int>(id - kFirstPreset)));
    }
    if (id == kFirstPreset) ui::SetImage(control, L"btn_colorful.png", 1);
  }
  m_controls[kSchemeList] = ui::CreateIn(container, L"MComboBox", kSchemeList, CRect(), nullptr, 0, 1);
  if (auto* box = As<MComboBox>(m_controls[kSchemeList])) box->SetImage(L"img_combobox.png", 4);
  m_controls[kApply] = ui::CreateIn(container, L"MButton", kApply, CRect(), nullptr, 0, 1);
  ui::SetImage(m_controls[kApply], L"btn_apply.png", 4);
  m_controls[kModeColour] = ui::CreateIn(container, L"CColorButton", kModeColour, CRect(), nullptr, 0, 1);
  if (auto* button = As<CColorButton>(m_controls[kModeColour])) {
    button->SetGroupName(L"IDC_CUSTOMLIGHT_STC_LIGHTCOLOR");
    button->SetColor(kRed);
  }
  m_controls[kMulticolour] = ui::CreateIn(container, L"CCheckButton", kMulticolour, CRect(), nullptr, 0, 1);
  ui::SetImage(m_controls[kMulticolour], L"btn_checkbox.png", 8);
  ui::SetTextColour(m_controls[kMulticolour], kLabelColour);
}

void LightPage::BuildColourEditor(MControl* container) {
  m_controls[kEditorLabel] = ui::CreateIn(container, L"MText", kEditorLabel, CRect(), nullptr, 0, 0);
  ui::SetTextColour(m_controls[kEditorLabel], kLabelColour);
  ui::SetAlign(m_controls[kEditorLabel], 0, 4);
  m_controls[kWheel] = ui::CreateIn(container, L"CirclePalette", kWheel, CRect(), nullptr, 0, 1);
  ui::SetImage(m_controls[kWheel], L"img_circlepalette.png", 1);
  // The red, green and blue rows beside the wheel are a box of their own,
  // visited whole after the wheel: the wheel is as tall as all three rows,
  // so by rows alone Tab would take the first two sliders before their
  // fields.
  m_partsBox = ui::CreateIn(container, L"MTabLayout", 0, CRect(), nullptr, 1, 1);
  const wchar_t* parts[] = {L"R", L"G", L"B"};
  for (unsigned i = 0; i < 3; ++i) {
    MControl* label = ui::CreateIn(m_partsBox, L"MText", kFirstPartLabel + i, CRect(), parts[i], 0, 0);
    m_controls[kFirstPartLabel + i] = label;
    ui::SetTextColour(label, kLabelColour);
    ui::SetAlign(label, 1, 4);
    MControl* slider = ui::CreateIn(m_partsBox, L"MSlider", kFirstPartSlider + i, CRect(), nullptr, 0, 1);
    m_controls[kFirstPartSlider + i] = slider;
    ui::SetImage(slider, L"img_slider_back.png", 1);
    if (auto* s = As<MSlider>(slider)) {
      s->SetThumbImage(L"img_thumb.png");
      s->SetMinProgress(0);
      s->SetMaxProgress(255);
      s->SetShowText(0);
    }
    MControl* text = ui::CreateIn(m_partsBox, L"MEdit", kFirstPartText + i, CRect(), L"0", 0, 1);
    m_controls[kFirstPartText + i] = text;
    ui::SetImage(text, L"img_edit.png", 4);
    if (auto* edit = As<MEdit>(text)) {
      edit->SetNumberOnly(1);
      edit->SetLimitText(4);
    }
  }
  for (unsigned id = kFirstSwatch; id <= kLastSwatch; ++id) {
    MControl* control = ui::CreateIn(container, L"CColorButton", id, CRect(), nullptr, 0, 1);
    m_controls[id] = control;
    if (auto* button = As<CColorButton>(control)) {
      button->SetGroupName(L"IDC_LIGHT_STC_DEFAULTCOLOR");
      button->SetColor(kSwatches[id - kFirstSwatch]);
      button->SetVisibleBorder(true);
    }
  }
}

void LightPage::Layout(CRect client) {
  // The K87 picture is 1000 x 360: the list keeps to the left of it.
  ui::Place(m_modeList, CRect(80, 100, 262, client.bottom - 1));
  ui::Place(m_keyboard, CRect(266, 80, client.right - 4, 450));
  // The mode's parameters in one column under the picture, the colour
  // editor (or the music settings) in a second one beside it.
  const auto row = [&](int i) { return kParameterTop + i * kRowHeight; };
  constexpr int kRow = kRowHeight;
  constexpr int kEditorLeft = 700;
  // The columns reach the window's bottom, so that no row of theirs lies
  // outside them; the editor's column begins at the mode colour's heading.
  ui::Place(m_parameterColumn, CRect(kLabelLeft - 10, row(0) - 10, kEditorLeft - 10, client.bottom - 1));
  ui::Place(m_editorColumn, CRect(kEditorLeft - 10, row(0) - 10, client.right - 4, client.bottom - 1));
  PlaceParameterRows();

  m_modeColourBeside[1] = CRect(kEditorLeft, row(0) - 6, kEditorLeft + 300, row(0) + 18);
  m_modeColourHeading[0] = CRect(kEditorLeft, row(0) - 6, kEditorLeft + 24, row(0) + 18);
  m_modeColourHeading[1] = CRect(kEditorLeft + 32, row(0) - 6, kEditorLeft + 332, row(0) + 18);
  PlaceModeColour();
  ui::Place(Control(kWheel), CRect(kEditorLeft, row(0) + 22, kEditorLeft + 140, row(0) + 162));
  constexpr int kPartsLeft = kEditorLeft + 160;
  ui::Place(m_partsBox, CRect(kPartsLeft, row(0) + 22, kPartsLeft + 320, row(0) + 22 + 3 * 42));
  for (unsigned i = 0; i < 3; ++i) {
    const int y = row(0) + 22 + static_cast<int>(i) * 42;
    ui::Place(Control(kFirstPartLabel + i), CRect(kPartsLeft, y, kPartsLeft + 20, y + 36));
    ui::Place(Control(kFirstPartSlider + i), CRect(kPartsLeft + 26, y, kPartsLeft + 250, y + 36));
    ui::Place(Control(kFirstPartText + i), CRect(kPartsLeft + 260, y + 3, kPartsLeft + 320, y + 33));
  }
  for (unsigned id = kFirstSwatch; id <= kLastSwatch; ++id) {
    const int x = kPartsLeft + 26 + static_cast<int>(id - kFirstSwatch) * 32;
    ui::Place(Control(id), CRect(x, row(0) + 152, x + 24, row(0) + 176));
  }
  ui::Place(m_screenNotice, CRect(290, row(0), client.right - 20, row(0) + 32));
  LayoutMusicControls(kEditorLeft, row(0), kRow);
}

void LightPage::ApplyLanguage() {
  FillStyleLists();
  ui::SetText(Control(kBrightnessLabel), Text(82));
  ui::SetText(Control(kSpeedLabel), Text(83));
  ui::SetText(Control(kDirectionLabel), Text(85));
  ui::SetText(Control(kColourLabel), Text(89));
  ui::SetText(Control(kMulticolour), Text(90));
  ui::SetText(Control(kEditorLabel), Text(91));
  ui::SetText(Control(kApply), Text(87));
  MusicControlTexts();
  ui::SetText(m_screenNotice, Text(122));
  if (KeyboardCtrl* keyboard = Keyboard(); keyboard && m_keyboardFilled) {
    DescribeLayoutKeys(*keyboard, m_owner.Layout());
  }
  // The mode names are language texts too; the list keeps its rows.
  if (DListBox* list = ModeList(); list && m_model) {
    for (int i = 0; i < list->GetItemCount(); ++i) {
      LightSetting row;
      if (!m_model->Setting(static_cast<int>(list->GetItemData(i)), row)) continue;
      list->ModifyItemString(i, Text(TextIdOfName(row.name)).c_str());
      if (list->IsItemDisabled(i)) list->SetItemDisabled(i, true, Text(kNeedsCable));
    }
    list->UpdateControl(1);
  }
  if (auto* schemes = As<MComboBox>(Control(kSchemeList))) {
    const int selected = schemes->GetCurSel();
    schemes->DelAllItems();
    for (int i = 1; i <= 3; ++i) schemes->AddItem(Text(86) + L" " + std::to_wstring(i), i - 1);
    schemes->SetCurSel(selected >= 0 ? selected : 0);
  }
}

void LightPage::FillStyleLists() {
  const auto fill = [&](MControl* control, const auto& list) {
    auto* combo = dynamic_cast<MComboBox*>(control);
    if (!combo) return;
    const int selected = combo->GetCurSel();
    combo->DelAllItems();
    for (const MusicStyleEntry& entry : list) combo->AddItem(Text(entry.textId), entry.style);
    combo->SetCurSel(selected >= 0 ? selected : 0);
  };
  fill(m_foreground, kForegroundStyleList);
  fill(m_background, kBackgroundStyleList);
}

void LightPage::FillKeyboard() {
  KeyboardCtrl* keyboard = Keyboard();
  if (!keyboard || m_keyboardFilled) return;
  const KeyboardLayout& layout = m_owner.Layout();
  if (layout.Keys().empty()) return;
  ShowLayout(*keyboard, layout);
  m_keyboardFilled = true;
}

void LightPage::LoadFromStore() {
  if (!m_model) {
    m_owner.Service().AttachLightView(this);
    m_model = &m_owner.Service().Lighting();
  }
  FillKeyboard();
  m_model->EnsureLightRows(m_owner.Features(), m_owner.GetDeviceType());
  if (!m_music) m_music = m_owner.MakeMusicSettings();
  MusicLayer layer;
  if (m_music && m_music->Load(Text(101) + L" 1", m_owner.Features().rgb_keyboard, layer)) ShowMusicLayer(layer);
  DListBox* list = ModeList();
  if (!list) return;
  list->DeleteAllItems();
  // Wireless links are too slow for the light the computer makes: those
  // modes stay in the list, greyed, saying why they cannot be chosen.
  const int connection = m_owner.GetPresence().connectionMode;
  const bool wireless = connection == 1 || connection == 2;
  const std::vector<LightSetting> rows = m_model->Settings();
  int selected = -1;
  for (const LightSetting& row : rows) {
    const int index = list->AddString(Text(TextIdOfName(row.name)), row.mode, 0);
    if (wireless && (row.config_func & LightCapability::HostDriven)) list->SetItemDisabled(index, true, Text(kNeedsCable));
    if (row.mode == m_model->CurrentMode()) selected = index;
  }
  list->SetCurSel(selected);
  ShowLightMode();
  m_owner.LightShown();
}

void LightPage::ShowLightMode() {
  DListBox* list = ModeList();
  if (!list || list->GetCurSel() < 0) return;
  const int mode = static_cast<int>(list->GetItemData(list->GetCurSel()));
  LightSetting row;
  if (!m_model || !m_model->Setting(mode, row)) return;
  m_shownMode = mode;
  m_owner.SetCurrentLightMode(m_model ? m_model->CurrentMode() : mode);
  m_view = ViewOfLightMode(row, m_owner.GetDeviceType());
  if (!m_view.screen) m_lastOrdinaryMode = mode;
  ApplyView(m_view);
  m_owner.ShowLiveLight(m_view.music || m_view.screen ? row.config_func : 0);
  ShowScreenNotice();
  KeyboardCtrl* keyboard = Keyboard();
  if (!keyboard) return;
  keyboard->SetKeyboardCtrlMode(static_cast<int>(m_view.pictureMode));
  if (m_view.speed) keyboard->SetLightSpeed(m_view.speedValue);
  if (m_view.singleColour) keyboard->SetLightModeColor(m_view.pictureMulticolour ? 1 : 0, m_view.buttonColour);
  if (m_view.perKey) {
    keyboard->EnableFrameSelect(1);
    // The scheme the keyboard was last told to show, with its own colours.
    const int scheme = m_model ? m_model->ShownScheme() : 0;
    if (auto* schemes = As<MComboBox>(Control(kSchemeList)); schemes && schemes->GetCurSel() != scheme) {
      schemes->SetCurSel(scheme);
    }
    keyboard->ResetAllItemsColor(kBlack);
    if (m_model) m_model->ShowSchemeColours(scheme);
    keyboard->SetCustomColor(m_view.editorColour);
  } else {
    keyboard->EnableFrameSelect(0);
  }
  keyboard->UpdateControl(1);
  UpdateEffectPreview();
}

void LightPage::ApplyView(const LightModeView& view) {
  const DeviceFeatures& features = m_owner.Features();
  const auto range = [&](unsigned id, SettingRange allowed, int value) {
    auto* slider = As<MSlider>(Control(id));
    if (!slider) return;
    slider->SetMaxProgress(allowed.highest);
    slider->SetProgress(value);
  };
  ui::Show(Control(kBrightnessLabel), view.brightness);
  ui::Show(Control(kBrightness), view.brightness);
  range(kBrightness, BrightnessRange(features), view.brightnessValue);
  ui::Show(Control(kSpeedLabel), view.speed);
  ui::Show(Control(kSpeed), view.speed);
  range(kSpeed, SpeedRange(features), view.speedValue);
  ui::Show(Control(kDirectionLabel), view.directionLeftRight || view.directionUpDown);
  ui::Show(Control(kLeft), view.directionLeftRight);
  ui::Show(Control(kRight), view.directionLeftRight);
  ui::Show(Control(kUp), view.directionUpDown);
  ui::Show(Control(kDown), view.directionUpDown);
  const auto check = [&](unsigned id, bool on) {
    if (auto* radio = As<CRadioButton>(Control(id))) radio->SetControlCheck(on ? 1 : 0);
  };
  check(kLeft, view.leftChecked);
  check(kRight, !view.leftChecked);
  check(kUp, view.upChecked);
  check(kDown, !view.upChecked);
  // The per-key mode shows its painting colour in the editor and on the
  // mode's colour button whatever its bits say.
  const bool singleColour = view.singleColour || view.perKey;
  const bool editor = view.colourEditor || view.perKey;
  ui::Show(Control(kModeColour), singleColour);
  ui::Show(Control(kMulticolour), view.singleColour);
  if (auto* box = As<CCheckButton>(Control(kMulticolour))) box->SetCheck(view.colourfulChecked ? 1 : 0);
  for (unsigned id = kEditorLabel; id <= kLastSwatch; ++id) ui::Show(Control(id), editor);
  ShowEditorColour(view.perKey || view.colourEditor ? view.editorColour : view.buttonColour);
  if (auto* button = As<CColorButton>(Control(kModeColour))) {
    button->SetColor(view.perKey ? view.editorColour : view.buttonColour);
  }
  ui::Show(Control(kColourLabel), view.presetColours);
  for (unsigned id = kFirstPreset; id <= kLastPreset; ++id) {
    ui::Show(Control(id), view.presetColours);
    if (auto* button = As<CColorButton>(Control(id))) {
      button->SetControlCheck(static_cast<int>(id - kFirstPreset) == view.checkedPreset ? 1 : 0);
    }
  }
  ui::Show(Control(kSchemeList), view.perKey);
  ui::Show(Control(kApply), view.perKey);
  PlaceParameterRows();
  ShowMusicControls(view);
}

void LightPage::PlaceParameterRows() {
  // The rows a mode shows stand one under the other, so that a mode without
  // speed or preset colours leaves no empty row; a hidden row's controls are
  // kept out of the way so that they cannot take the clicks.
  int next = 0;
  const auto take = [&](bool shown) { return shown ? kParameterTop + kRowHeight * next++ : -1; };
  const auto label = [&](unsigned id, int top) {
    ui::Place(Control(id), top < 0 ? CRect() : CRect(kLabelLeft, top, kLabelRight, top + 36));
  };
  const auto place = [&](unsigned id, int top, int left, int right, int height) {
    ui::Place(Control(id), top < 0 ? CRect() : CRect(left, top, right, top + height));
  };
  const int brightness = take(m_view.brightness);
  label(kBrightnessLabel, brightness);
  place(kBrightness, brightness, kParameterLeft, kParameterRight, 36);
  const int speed = take(m_view.speed);
  label(kSpeedLabel, speed);
  place(kSpeed, speed, kParameterLeft, kParameterRight, 36);
  // Per-key mode has neither speed nor direction; its scheme list comes
  // after the brightness.
  const int schemes = take(m_view.perKey);
  place(kSchemeList, schemes, kParameterLeft, kParameterLeft + 150, 32);
  place(kApply, schemes, kParameterLeft + 160, kParameterRight, 32);
  const int direction = take(m_view.directionLeftRight || m_view.directionUpDown);
  label(kDirectionLabel, direction);
  // Up and down take the places of left and right when a mode offers them.
  m_directionSlots[0] = direction < 0 ? CRect() : CRect(kParameterLeft, direction, kParameterLeft + 36, direction + 36);
  m_directionSlots[1] =
      direction < 0 ? CRect() : CRect(kParameterLeft + 46, direction, kParameterLeft + 82, direction + 36);
  PlaceDirections();
  const int presets = take(m_view.presetColours);
  label(kColourLabel, presets);
  for (unsigned id = kFirstPreset; id <= kLastPreset; ++id) {
    const int x = kParameterLeft + static_cast<int>(id - kFirstPreset) * 29;
    place(id, presets < 0 ? -1 : presets + 6, x, x + 24, 24);
  }
  const int single = take(m_view.singleColour);
  m_modeColourBeside[0] = single < 0 ? CRect() : CRect(kParameterLeft, single + 6, kParameterLeft + 24, single + 30);
  place(kMulticolour, single, kParameterLeft + 40, kParameterRight, 36);
  PlaceModeColour();
}

void LightPage::PlaceModeColour() {
  // Without the multicolour switch beside it the button would stand alone
  // and unnamed; in per-key mode it shows the painting colour, so it goes
  // with the editor's "custom colour" heading.
  const bool withHeading = m_view.perKey && !m_view.singleColour;
  // The button goes with the column it stands in, for Tab to reach it there.
  MoveInto(Control(kModeColour), withHeading ? m_editorColumn : m_parameterColumn);
  ui::Place(Control(kModeColour), withHeading ? m_modeColourHeading[0] : m_modeColourBeside[0]);
  ui::Place(Control(kEditorLabel), withHeading ? m_modeColourHeading[1] : m_modeColourBeside[1]);
}

void LightPage::MoveInto(MControl* control, MControl* column) {
  auto* from = control ? dynamic_cast<MControl*>(control->GetParantObject()) : nullptr;
  if (!from || !column || from == column) return;
  std::unique_ptr<MControl> taken = from->TakeChild(control);
  if (!taken) return;
  taken->SetParent(column);
  column->AddChild(std::move(taken), 1);
}

void LightPage::PlaceDirections() {
  const bool upDown = m_view.directionUpDown;
  ui::Place(Control(kLeft), upDown ? CRect() : m_directionSlots[0]);
  ui::Place(Control(kRight), upDown ? CRect() : m_directionSlots[1]);
  ui::Place(Control(kUp), upDown ? m_directionSlots[0] : CRect());
  ui::Place(Control(kDown), upDown ? m_directionSlots[1] : CRect());
}

void LightPage::ShowEditorColour(std::uint32_t colour) {
  if (auto* wheel = As<CirclePalette>(Control(kWheel))) wheel->ShowColour(colour);
  for (unsigned i = 0; i < 3; ++i) {
    const int part = PartOf(colour, static_cast<int>(i));
    if (auto* slider = As<MSlider>(Control(kFirstPartSlider + i))) {
      slider->SetProgress(part);
      slider->UpdateControl(1);
    }
    if (auto* edit = As<MEdit>(Control(kFirstPartText + i))) {
      const std::wstring text = std::to_wstring(part);
      const std::wstring shown = edit->GetEditText().c_str();
      // The text being typed is left alone while it says the value.
      const bool typing = edit->IsEditFocused() && ReadColourText(shown).value == part;
      if (!typing && shown != text) edit->SetEditText(text.c_str());
      edit->UpdateControl(1);
    }
  }
  if (auto* button = As<CColorButton>(Control(kModeColour))) button->SetColor(colour);
}

std::uint32_t LightPage::ColourOfTexts() const {
  int parts[3] = {0, 0, 0};
  for (unsigned i = 0; i < 3; ++i) {
    if (auto* edit = As<MEdit>(Control(kFirstPartText + i))) parts[i] = ReadColourText(edit->GetEditText().c_str()).value;
  }
  return ColourOfParts(parts[0], parts[1], parts[2]);
}

void LightPage::ApplyColour(std::uint32_t colour, bool quiet) {
  if (!m_model) return;
  LightSetting row;
  if (!m_model->CurrentSetting(row)) return;
  ShowEditorColour(colour);
  KeyboardCtrl* keyboard = Keyboard();
  if (m_view.perKey) {
    // Only the brush: nothing is sent until a key is painted.
    if (keyboard) keyboard->SetCustomColor(colour);
    m_model->UpdateLightParameter(LightParameter::ColourValue, static_cast<int>(colour), true);
    return;
  }
  // A colour ends the multicolour effect: the same write stores both.
  if (auto* box = As<CCheckButton>(Control(kMulticolour))) box->SetCheck(0);
  if (keyboard) {
    keyboard->SetLightModeColor(0, colour);
    keyboard->UpdateControl(1);
  }
  m_model->UpdateLightParameter(LightParameter::ColourValue, static_cast<int>(colour), true, !quiet);
  ShowPresetChecks();
}

void LightPage::OnPartText(unsigned id) {
  auto* edit = As<MEdit>(Control(id));
  if (!edit) return;
  const std::wstring text = edit->GetEditText().c_str();
  const ColourText read = ReadColourText(text);
  if (read.rewrite) edit->SetEditText(std::to_wstring(read.value).c_str());
  if (auto* slider = As<MSlider>(Control(kFirstPartSlider + (id - kFirstPartText)))) {
    slider->SetProgress(read.value);
    slider->UpdateControl(1);
  }
  ApplyColour(ColourOfTexts(), true);
}

void LightPage::OnPartSlider(unsigned id) {
  auto* slider = As<MSlider>(Control(id));
  auto* edit = As<MEdit>(Control(kFirstPartText + (id - kFirstPartSlider)));
  if (!slider || !edit) return;
  edit->SetEditText(std::to_wstring(slider->GetProgress()).c_str());
  ApplyColour(ColourOfTexts(), false);
}

void LightPage::OnMulticolour() {
  auto* box = As<CCheckButton>(Control(kMulticolour));
  if (!box || !m_model) return;
  const bool on = box->GetCheck() != 0;
  if (!m_model->UpdateLightParameter(LightParameter::Colourful, on ? 1 : 0, true)) return;
  KeyboardCtrl* keyboard = Keyboard();
  if (on) {
    if (keyboard && !m_view.perKey) {
      keyboard->SetLightModeColor(1, kRed);
      keyboard->UpdateControl(1);
    }
    ShowPresetChecks();
    return;
  }
  // Off: the single colour starts again from red.
  ApplyColour(kRed, false);
}

void LightPage::OnPreset(unsigned id) {
  if (!m_model->UpdateLightParameter(LightParameter::ColourIndex, static_cast<int>(id - kFirstPreset))) return;
  // Where the keyboard hears a preset as the mode's colour, the editor, the
  // multicolour switch and the picture show that colour too.
  ShowStoredColours();
}

void LightPage::ShowStoredColours() {
  LightSetting row;
  if (!m_model || !m_model->CurrentSetting(row)) return;
  m_view = ViewOfLightMode(row, m_owner.GetDeviceType());
  if (auto* box = As<CCheckButton>(Control(kMulticolour))) box->SetCheck(m_view.colourfulChecked ? 1 : 0);
  if (!m_view.perKey) ShowEditorColour(m_view.colourEditor ? m_view.editorColour : m_view.buttonColour);
  ShowPresetChecks();
  KeyboardCtrl* keyboard = Keyboard();
  if (keyboard && m_view.singleColour && !m_view.perKey) {
    keyboard->SetLightModeColor(m_view.pictureMulticolour ? 1 : 0, m_view.buttonColour);
    keyboard->UpdateControl(1);
  }
}

void LightPage::ShowPresetChecks() {
  LightSetting row;
  if (!m_model || !m_model->CurrentSetting(row)) return;
  m_view.checkedPreset = ViewOfLightMode(row, m_owner.GetDeviceType()).checkedPreset;
  for (unsigned preset = kFirstPreset; preset <= kLastPreset; ++preset) {
    if (auto* button = As<CColorButton>(Control(preset))) {
      button->SetControlCheck(static_cast<int>(preset - kFirstPreset) == m_view.checkedPreset ? 1 : 0);
    }
  }
}

void LightPage::OnSchemeChosen(int index) {
  auto* schemes = As<MComboBox>(Control(kSchemeList));
  if (!schemes || index < 0 || index >= schemes->GetItemCount()) return;
  m_owner.Service().SelectScheme(static_cast<int>(schemes->GetItemData(index)), Door::Window);
}

void LightPage::OnDirection(unsigned id) {
  if (!m_model) return;
  LightSetting row;
  if (!m_model->CurrentSetting(row)) return;
  // The clicked button is the chosen one (its check may follow the click).
  const LightDirection chosen = id == kLeft    ? LightDirection::Left
                                : id == kRight ? LightDirection::Right
                                : id == kUp    ? LightDirection::Up
                                               : LightDirection::Down;
  const std::optional<int> value = DirectionValue(row.config_func, m_owner.GetDeviceType(), chosen);
  if (value) m_model->UpdateLightParameter(LightParameter::Direction, *value);
}

void LightPage::ShowLiveColours() {
  KeyboardCtrl* keyboard = Keyboard();
  if (!keyboard || !m_owner.LiveColours()) return;
  if (!m_preview) m_preview = std::make_unique<LivePreview>(*keyboard, *m_owner.LiveColours());
  // Colours sent before the page was left are taken (so that the mailbox
  // tells of the next ones) but not drawn.
  if (!m_owner.LivePreviewShown() || (!m_view.music && !m_view.screen)) {
    m_preview->Drop();
    return;
  }
  if (m_preview->OnColoursPosted()) ++m_liveFramesShown;
  ShowScreenNotice();
}

double LightPage::EffectSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_effectStart).count();
}

void LightPage::UpdateEffectPreview() {
  KeyboardCtrl* keyboard = Keyboard();
  const bool builtIn = m_model && m_keyboardFilled && keyboard && !m_view.perKey && !m_view.music &&
                       !m_view.screen && EffectPreview::Draws(m_shownMode);
  LightSetting row;
  const bool shown = builtIn && m_owner.LightPageShown() && m_model->CurrentSetting(row);
  if (!shown) {
    if (m_effectRunning) m_owner.StopEffectPreviewTimer();
    m_effectRunning = false;
    return;
  }
  if (!m_effect) {
    m_effect = std::make_unique<EffectPreview>();
    m_effect->SetLayout(m_owner.Layout());
    m_effectStart = std::chrono::steady_clock::now();
  }
  const DeviceFeatures& features = m_owner.Features();
  m_effect->SetEffect(row, m_owner.GetDeviceType(), features.brightness_max, features.speed_max);
  ShowEffectFrame();
  // A still effect (static, off) is drawn once and needs no clock.
  const bool animated = m_effect->Animated();
  if (animated && !m_effectRunning) m_owner.StartEffectPreviewTimer();
  if (!animated && m_effectRunning) m_owner.StopEffectPreviewTimer();
  m_effectRunning = animated;
}

void LightPage::OnEffectPreviewTimer() {
  if (!m_effectRunning) {
    m_owner.StopEffectPreviewTimer();
    return;
  }
  ShowEffectFrame();
}

void LightPage::ShowEffectFrame() {
  KeyboardCtrl* keyboard = Keyboard();
  if (!keyboard || !m_effect) return;
  m_effect->Frame(EffectSeconds(), m_effectColours);
  // Only keys whose colour moved visibly are recoloured; a frame in which
  // none did draws nothing (a slow wave moves a step in several ticks).
  bool changed = false;
  for (const KeyColour& key : m_effectColours) {
    if (!EffectPreview::VisiblyDifferent(keyboard->GetKeyColor(key.code), key.rgb)) continue;
    keyboard->SetKeyColor(key.code, key.rgb);
    changed = true;
  }
  if (!changed) return;
  keyboard->ShowChangedKeys();
  ++m_effectFramesShown;
}

void LightPage::OnKeyPressed(int virtualKey) {
  if (!m_effect || !m_effectRunning) return;
  const int code = KeyCodeFromVirtualKey(virtualKey);
  if (code > 0) m_effect->KeyPressed(static_cast<std::uint32_t>(code), EffectSeconds());
}

void LightPage::ShowScreenNotice() {
  const ScreenLight* screen = m_owner.ScreenColours();
  const ScreenLightState state = screen ? screen->State() : ScreenLightState::NotStarted;
  const bool blind = m_view.screen && (state == ScreenLightState::Uncapturable || state == ScreenLightState::NoScreen);
  if (ui::IsShown(m_screenNotice) != blind) ui::Show(m_screenNotice, blind);
}

long LightPage::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  if (!m_model) return 0;
  const long result = HandleMessage(id, code, wParam, lParam);
  // Whatever changed the mode or its parameters shows in the likeness,
  // and lighting programs see it.
  UpdateEffectPreview();
  m_owner.LightShown();
  return result;
}

long LightPage::HandleMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  if (code == CN_COLOR && id == kWheel) {
    ApplyColour(static_cast<std::uint32_t>(lParam) & 0xFFFFFF, true);
    return 0;
  }
  if (code == CN_EDITCHANGE && id >= kFirstPartText && id < kFirstPartText + 3) {
    OnPartText(id);
    return 0;
  }
  if (code != CN_CLICK) return 0;
  if (id == kModeList) {
    DListBox* list = ModeList();
    if (!list || static_cast<int>(wParam) < 0) return 0;
    list->SetCurSel(static_cast<int>(wParam));
    const int mode = static_cast<int>(list->GetItemData(static_cast<int>(wParam)));
    LightRequest request;
    request.mode = std::to_string(mode);
    m_owner.Service().SetLight(request, Door::Window);
    ShowLightMode();
  } else if (OnMusicMessage(id, wParam)) {
    return 0;
  } else if (id == kSchemeList) {
    OnSchemeChosen(static_cast<int>(wParam));
  } else if (id == kKeyboard && m_view.perKey) {
    // The picture has already toggled the key's colour.
    m_model->SaveKeyColours();
  } else if (id == kBrightness || id == kSpeed) {
    auto* slider = As<MSlider>(Control(id));
    if (!slider) return 0;
    const int value = slider->GetProgress();
    if (id == kSpeed) {
      if (KeyboardCtrl* keyboard = Keyboard()) keyboard->SetLightSpeed(value);
    }
    m_model->UpdateLightParameter(id == kBrightness ? LightParameter::Brightness : LightParameter::Speed, value);
  } else if (id == kLeft || id == kRight || id == kUp || id == kDown) {
    OnDirection(id);
  } else if (id >= kFirstPreset && id <= kLastPreset) {
    OnPreset(id);
  } else if (id == kMulticolour) {
    OnMulticolour();
  } else if (id == kModeColour && !m_view.perKey) {
    // The swatch beside the multicolour switch is the mode's one colour: a
    // click plays the mode in it, as clearing the switch does.
    if (auto* button = As<CColorButton>(Control(kModeColour))) ApplyColour(button->GetColor(), false);
  } else if (id >= kFirstPartSlider && id < kFirstPartSlider + 3) {
    OnPartSlider(id);
  } else if (id >= kFirstSwatch && id <= kLastSwatch) {
    ApplyColour(kSwatches[id - kFirstSwatch], false);
  }
  return 0;
}

void LightPage::ChooseMode(int mode) {
  if (!m_model) return;
  DListBox* list = ModeList();
  if (!list) return;
  for (int i = 0; i < list->GetItemCount(); ++i) {
    if (static_cast<int>(list->GetItemData(i)) == mode) {
      OnMessage(kModeList, CN_CLICK, static_cast<unsigned>(i), 0);
      return;
    }
  }
}

void LightPage::ShowWaitDialog() { m_owner.ShowWaitDialog(); }

std::vector<KeyColour> LightPage::PictureColours() const {
  std::vector<KeyColour> colours;
  if (KeyboardCtrl* keyboard = Keyboard()) {
    for (const KEY_INFO* key : keyboard->GetKeyItems()) colours.push_back({key->keyCode, key->colour});
  }
  return colours;
}

void LightPage::SetPictureColours(const std::vector<KeyColour>& colours) {
  KeyboardCtrl* keyboard = Keyboard();
  if (!keyboard) return;
  for (const KeyColour& c : colours) keyboard->SetKeyColor(c.code, c.rgb);
  keyboard->UpdateControl(1);
}

// The mode list, the keyboard and the colour's parts report every kind of
// press and edit; the wheel only a chosen colour.
bool LightPage::AcceptsCode(unsigned id, unsigned code) const {
  if (id == kModeList || id == kKeyboard || (id >= kFirstPartText && id < kFirstPartText + 3)) return true;
  if (id == kWheel) return code == CN_COLOR;
  return code == CN_CLICK;
}

void LightPage::SelectFirstScheme() {
  if (auto* box = As<MComboBox>(Control(kSchemeList))) {
    if (box->GetItemCount() > 0) box->SetCurSel(0);
  }
}
