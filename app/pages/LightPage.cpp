#include "app/pages/LightPage.h"

#include <string>

#include "app/ControlAccess.h"
#include "app/KeyboardDlg.h"
#include "app/pages/LivePreview.h"
#include "lighting/LightCapability.h"
#include "lighting/LightingModel.h"
#include "lighting/MusicLightSettings.h"
#include "lighting/MusicStyleLists.h"
#include "store/SettingsStore.h"
#include "toolkit/controls/DListBox.h"
#include "toolkit/controls/KeyboardCtrl.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/core/MControl.h"

namespace {

constexpr unsigned kItemClicked = 2;
constexpr DWORD kBlack = 0x000000;

}  // namespace

LightPage::LightPage(KeyboardDlg& owner) : Page(owner, PageRange::Light) {}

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
  m_foreground = ui::CreateIn(container, L"MComboBox", kForegroundStyles, CRect(), nullptr, 0, 1);
  m_background = ui::CreateIn(container, L"MComboBox", kBackgroundStyles, CRect(), nullptr, 0, 1);
  for (MControl* combo : {m_foreground, m_background}) {
    if (auto* box = dynamic_cast<MComboBox*>(combo)) box->SetImage(L"img_combobox.png", 4);
  }
  FillStyleLists();
}

void LightPage::Layout(CRect client) {
  // The K87 picture is 1000 x 360: the list keeps to the left of it.
  ui::Place(m_modeList, CRect(80, 100, 262, client.bottom - 1));
  ui::Place(m_keyboard, CRect(266, 80, client.right - 4, 450));
  ui::Place(m_foreground, CRect(300, 480, 560, 512));
  ui::Place(m_background, CRect(600, 480, 860, 512));
}

void LightPage::ApplyLanguage() { FillStyleLists(); }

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
  keyboard->ClearItem();
  keyboard->SetKeyboardImage(L"keyboard\\" + layout.Image());
  keyboard->SetWidthAndHeight(layout.Width(), layout.Height());
  for (const KeyItem& key : layout.Keys()) {
    keyboard->AddKeyItem(key.name.c_str(), key.description.c_str(), key.code,
                         CRect(key.rect.left, key.rect.top, key.rect.right, key.rect.bottom), key.icon);
  }
  m_keyboardFilled = true;
}

void LightPage::LoadFromStore() {
  LightingHost& host = *this;
  if (!m_model) m_model = std::make_unique<LightingModel>(m_owner.Store(), m_owner.LightProtocolState(), host);
  FillKeyboard();
  m_model->EnsureLightRows(m_owner.Features(), m_owner.GetDeviceType());
  if (!m_music && m_owner.MusicVisualizer()) {
    m_music = std::make_unique<MusicLightSettings>(m_owner.Store(), *m_owner.MusicVisualizer());
  }
  MusicLayer layer;
  if (m_music && m_music->Load(Text(101) + L" 1", m_owner.Features().rgb_keyboard, layer)) {
    if (auto* combo = dynamic_cast<MComboBox*>(m_foreground)) combo->SelectData(layer.foremode);
    if (auto* combo = dynamic_cast<MComboBox*>(m_background)) combo->SelectData(layer.backmode);
  }
  DListBox* list = ModeList();
  if (!list) return;
  list->DeleteAllItems();
  // Wireless links are too slow for a light that needs the computer alone.
  const int connection = m_owner.GetPresence().connectionMode;
  std::vector<LightSetting> rows;
  m_owner.Store().DbListLights(1, rows);
  int selected = -1;
  for (const LightSetting& row : rows) {
    if ((connection == 1 || connection == 2) && row.config_func == LightCapability::Music) continue;
    const int index = list->AddString(Text(std::stoi(row.name.empty() ? L"0" : row.name)), row.mode, 0);
    if (row.mode == m_model->CurrentMode()) selected = index;
  }
  list->SetCurSel(selected);
  ShowLightMode();
}

void LightPage::ShowLightMode() {
  DListBox* list = ModeList();
  if (!list || list->GetCurSel() < 0) return;
  const int mode = static_cast<int>(list->GetItemData(list->GetCurSel()));
  LightSetting row;
  if (!m_owner.Store().DbGetLight(1, mode, row)) return;
  m_shownMode = mode;
  m_view = ViewOfLightMode(row, m_owner.GetDeviceType());
  ui::Show(m_foreground, m_view.music);
  ui::Show(m_background, m_view.music);
  m_owner.ShowLiveLight(m_view.music || m_view.screen ? row.config_func : 0);
  KeyboardCtrl* keyboard = Keyboard();
  if (!keyboard) return;
  keyboard->SetKeyboardCtrlMode(static_cast<int>(m_view.pictureMode));
  if (m_view.perKey) {
    keyboard->EnableFrameSelect(1);
    keyboard->ResetAllItemsColor(kBlack);
    std::vector<KeyLight> stored;
    m_owner.Store().DbListKeyLights(kUserKeyLightId, stored);
    for (const KeyLight& light : stored) {
      keyboard->SetKeyColor(static_cast<DWORD>(light.key_code), static_cast<DWORD>(light.key_rgb));
    }
    keyboard->SetCustomColor(m_view.editorColour);
  } else {
    keyboard->EnableFrameSelect(0);
  }
  keyboard->UpdateControl(1);
}

void LightPage::ShowLiveColours() {
  KeyboardCtrl* keyboard = Keyboard();
  if (!keyboard || !m_owner.LiveColours()) return;
  if (!m_preview) m_preview = std::make_unique<LivePreview>(*keyboard, *m_owner.LiveColours());
  if (m_preview->OnColoursPosted()) ++m_liveFramesShown;
}

long LightPage::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  (void)lParam;
  if (!m_model || code != kItemClicked) return 0;
  if (id == kModeList) {
    DListBox* list = ModeList();
    if (!list || static_cast<int>(wParam) < 0) return 0;
    list->SetCurSel(static_cast<int>(wParam));
    m_model->SelectLightMode(static_cast<int>(list->GetItemData(static_cast<int>(wParam))));
    ShowLightMode();
  } else if ((id == kForegroundStyles || id == kBackgroundStyles) && m_music) {
    auto* combo = dynamic_cast<MComboBox*>(id == kForegroundStyles ? m_foreground : m_background);
    if (!combo || static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= combo->GetItemCount()) return 0;
    const int style = static_cast<int>(combo->GetItemData(static_cast<int>(wParam)));
    m_music->Change(id == kForegroundStyles ? MusicSetting::ForegroundStyle : MusicSetting::BackgroundStyle, style);
  } else if (id == kKeyboard && m_view.perKey) {
    // The picture has already toggled the key's colour.
    m_model->SaveKeyColours();
  }
  return 0;
}

void LightPage::QueueTask(int task) { m_owner.QueueTask(task); }
bool LightPage::IsTaskQueueEmpty() const { return m_owner.IsTaskQueueEmpty(); }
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
