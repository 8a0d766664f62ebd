#include "app/MainFrame.h"

#include "app/ControlAccess.h"
#include "app/ControlIds.h"
#include "app/Language.h"
#include "app/TextIds.h"
#include "model/ExitMode.h"
#include "toolkit/controls/BatteryCtrl.h"
#include "toolkit/controls/MTabCtrl.h"
#include "toolkit/core/CArea.h"
#include "toolkit/core/MControl.h"
#include "toolkit/core/MDialog.h"

namespace {

constexpr ARGB kTabTextColour = 0xFFADADAD;

std::wstring Text(int id) { return GetLanguageString(kLanguageSection, id); }

void MakeTransparent(MControl* control, int start, int end) {
  if (auto* area = dynamic_cast<CArea*>(control)) area->SetTransparent(start, end, 0);
}

struct ModePicture {
  const wchar_t* image;
  int tipTextId;
};

// By the connection's mode number in config.xml.
ModePicture ModePictureOf(int mode) {
  switch (mode) {
    case 1:
      return {L"icon/mode_wireless1.png", TextId::ModeWireless};
    case 2:
      return {L"icon/mode_wireless2.png", TextId::ModeWirelessSecond};
    default:
      return {L"icon/mode_usb.png", TextId::ModeCable};
  }
}

const wchar_t* PageIconOf(int itemId) {
  switch (itemId) {
    case TabItem::CustomKey:
      return L"icon/icon_keyboard.png";
    case TabItem::Macro:
      return L"icon/icon_macro.png";
    case TabItem::Light:
      return L"icon/icon_lightmode.png";
    case TabItem::Settings:
      return L"icon/icon_config.png";
    default:
      return nullptr;
  }
}

}  // namespace

const std::array<MainFrame::Tab, MainFrame::kTabCount>& MainFrame::Tabs() {
  static const std::array<Tab, kTabCount> tabs{{
      {TabItem::Home, TextId::TabHome, L"icon/tab_home.png", FrameId::HomeContainer},
      {TabItem::CustomKey, TextId::TabCustomKey, L"icon/tab_customkey.png", FrameId::CustomKeyContainer},
      {TabItem::Macro, TextId::TabMacro, L"icon/tab_macro.png", FrameId::MacroContainer},
      {TabItem::Light, TextId::TabLight, L"icon/tab_light.png", FrameId::LightContainer},
      {TabItem::Settings, TextId::TabSettings, L"icon/tab_config.png", FrameId::SettingsContainer},
  }};
  return tabs;
}

MControl* MainFrame::Make(const wchar_t* className, unsigned id, const wchar_t* title, int visible, int enabled) {
  return m_window.CreateControl(className, id, CRect(), title, visible, enabled);
}

void MainFrame::Build(int exitMode) {
  m_background = Make(L"MPicture", FrameId::Background);
  ui::SetImage(m_background, L"main_bkg.png", 1);
  m_lineLeft = Make(L"CArea", FrameId::LineLeft);
  m_lineRight = Make(L"CArea", FrameId::LineRight);
  m_lineTop = Make(L"CArea", FrameId::LineTop);
  m_lineBottom = Make(L"CArea", FrameId::LineBottom);
  for (MControl* line : {m_lineLeft, m_lineRight, m_lineTop, m_lineBottom}) MakeTransparent(line, 50, 50);
  m_caption = Make(L"CArea", FrameId::CaptionStrip);
  MakeTransparent(m_caption, 100, 100);
  m_captionPicture = Make(L"MPicture", FrameId::CaptionPicture);
  ui::SetImage(m_captionPicture, L"pic_caption.png", 1);
  // Logo, product caption, page title and page icon have no place in the
  // layout: they exist (the title and icon follow the tabs) but stay empty.
  ui::SetImage(Make(L"MPicture", FrameId::Logo), L"logo/logo.png", 1);
  MControl* product = Make(L"MText", FrameId::ProductCaption, L"VOLTARIUM ORLO 7 (EN)", 1, 0);
  ui::SetAlign(product, 0, 4);
  m_pageTitle = Make(L"MText", FrameId::PageTitle, L"", 1, 0);
  m_pageIcon = Make(L"MPicture", FrameId::PageIcon);
  ui::SetImage(m_pageIcon, L"logo/logo.png", 1);
  m_battery = Make(L"BatteryCtrl", FrameId::Battery);
  ui::SetImage(m_battery, L"icon/icon_battery_bkg.png", 1);
  if (auto* battery = dynamic_cast<BatteryCtrl*>(m_battery)) {
    battery->SetBatteryIcon(L"icon/icon_batteryvalue.png", L"icon/icon_charge.png");
  }
  m_modeIcon = Make(L"MPicture", FrameId::ModeIcon);
  ui::SetImage(m_modeIcon, L"icon/mode_usb.png", 1);
  m_close = Make(L"CImageButton", FrameId::Close, L"");
  ui::SetImage(m_close, L"main_sysbtn_close.png", 4);
  m_minimise = Make(L"CImageButton", FrameId::Minimise, L"");
  ui::SetImage(m_minimise, L"main_sysbtn_min.png", 4);
  m_website = Make(L"CImageButton", FrameId::Website, L"");
  ui::SetImage(m_website, L"main_sysbtn_website.png", 4);
  for (int i = 0; i < kTabCount; ++i) {
    m_containers[static_cast<size_t>(i)] =
        Make(L"MTabLayout", FrameId::HomeContainer + static_cast<unsigned>(i), nullptr, i == 0 ? 1 : 0);
  }
  m_tabBackground = Make(L"CArea", FrameId::TabStripBackground);
  MakeTransparent(m_tabBackground, 100, 100);
  m_tabStrip = Make(L"MTabCtrl", FrameId::TabStrip, nullptr, 0);
  if (auto* strip = dynamic_cast<MTabCtrl*>(m_tabStrip)) {
    strip->SetTabType(TAB_VERTICAL);
    strip->SetTextColor(kTabTextColour);
    strip->SetTabCtrlWidth(80);
    strip->SetTabCtrlHeight(80);
    strip->SetLeftRightPading(0, 80);
    strip->SetTopBottomPading(0, 400);
    strip->SetItemWidth(80, 80, 1);
    strip->SetItemHeight(80, 80, 1);
    for (const Tab& tab : Tabs()) {
      strip->InsertItem(static_cast<unsigned>(tab.itemId), Text(tab.textId), tab.image, Container(tab.container), 4);
    }
    strip->SetSelectItem(0);
  }
  ui::Show(m_tabBackground, false);
  m_tabStripShown = false;
  m_selected = 0;
  m_built = true;
  ApplyLanguage(exitMode);
}

void MainFrame::Layout(CRect client) {
  if (!m_built) return;
  const int l = client.left, t = client.top, r = client.right, b = client.bottom;
  const int middle = client.Width() / 2;
  ui::Place(m_background, CRect(l, t, r, b));
  ui::Place(m_lineLeft, CRect(0, 0, 1, b));
  ui::Place(m_lineRight, CRect(r - 1, 0, r, b));
  ui::Place(m_lineTop, CRect(0, 0, r, 1));
  ui::Place(m_lineBottom, CRect(0, b - 1, r, b));
  ui::Place(m_caption, CRect(1, 1, r - 1, 50));
  ui::Place(m_captionPicture, CRect(middle - 150, 10, middle + 150, 40));
  const CRect close(r - 50, 20, r - 20, 50);
  ui::Place(m_close, close);
  ui::Place(m_minimise, CRect(close.left - 50, close.top, close.right - 50, close.bottom));
  ui::Place(m_website, CRect(close.left - 100, close.top, close.right - 100, close.bottom));
  PlaceModeIcon();
  ui::Place(m_tabBackground, CRect(1, 50, 76, b - 1));
  ui::Place(m_tabStrip, CRect(1, 60, 79, b - 10));
  for (MControl* container : m_containers) ui::Place(container, CRect(80, 50, r - 1, b - 1));
}

void MainFrame::ShowExitMode(int exitMode) {
  ui::SetTip(m_close, Text(exitMode == kExitModeExit ? TextId::TipCloseExit : TextId::TipCloseToTray));
}

void MainFrame::ApplyLanguage(int exitMode) {
  ShowExitMode(exitMode);
  ui::SetTip(m_minimise, Text(TextId::TipMinimise));
  ui::SetTip(m_website, Text(TextId::TipWebsite));
  ui::SetTip(m_modeIcon, Text(ModePictureOf(m_connectionMode).tipTextId));
  if (MTabCtrl* strip = Strip()) {
    for (int i = 0; i < kTabCount; ++i) strip->SetItemText(i, Text(Tabs()[static_cast<size_t>(i)].textId));
    strip->UpdateControl(1);
  }
  ShowPageHeading(GetSelectedItemId());
}

MControl* MainFrame::Container(unsigned id) const {
  if (id < FrameId::HomeContainer || id > FrameId::SettingsContainer) return nullptr;
  return m_containers[id - FrameId::HomeContainer];
}

MTabCtrl* MainFrame::Strip() const { return dynamic_cast<MTabCtrl*>(m_tabStrip); }

void MainFrame::SelectTab(int index) {
  if (index < 0 || index >= kTabCount) return;
  m_selected = index;
  // The strip shows the selected page and hides the others (only while it
  // is shown itself) and reports the change back (code 2), which lands here
  // again with the same index and changes nothing more.
  if (MTabCtrl* strip = Strip()) {
    strip->SetSelectItem(index);
  } else {
    for (int i = 0; i < kTabCount; ++i) {
      const Tab& tab = Tabs()[static_cast<size_t>(i)];
      ui::Show(Container(tab.container), i == index && tab.itemId != TabItem::Home);
    }
  }
  ShowPageHeading(GetSelectedItemId());
}

int MainFrame::GetSelectedItemId() const { return Tabs()[static_cast<size_t>(m_selected)].itemId; }

void MainFrame::SetTabVisible(int index, bool visible) {
  if (index < 0 || index >= kTabCount) return;
  m_tabVisible[static_cast<size_t>(index)] = visible;
  if (MTabCtrl* strip = Strip()) strip->SetItemVisible(index, visible ? 1 : 0);
}

bool MainFrame::IsTabVisible(int index) const {
  return index >= 0 && index < kTabCount && m_tabVisible[static_cast<size_t>(index)];
}

void MainFrame::ShowTabStrip(bool show) {
  m_tabStripShown = show;
  ui::Show(m_tabStrip, show);
  ui::Show(m_tabBackground, show);
}

void MainFrame::EnableTabStrip(bool enable) { ui::Enable(m_tabStrip, enable); }

void MainFrame::ShowDeviceIcons(bool show) {
  ui::Show(m_battery, show);
  ui::Show(m_modeIcon, show);
}

void MainFrame::ShowConnectionMode(int mode) {
  m_connectionMode = mode;
  const ModePicture picture = ModePictureOf(mode);
  ui::SetImage(m_modeIcon, picture.image, 1);
  ui::SetTip(m_modeIcon, Text(picture.tipTextId));
}

void MainFrame::ShowWebsiteButton(bool show) {
  m_websiteShown = show;
  ui::Show(m_website, show);
  PlaceModeIcon();
}

void MainFrame::PlaceModeIcon() {
  if (!m_close) return;
  // Left of the shown system buttons, the size of its picture, on their
  // middle line.
  const CRect close = m_close->GetRect();
  const int right = close.left - (m_websiteShown ? 119 : 69);
  ui::Place(m_modeIcon, CRect(right - 24, close.top + 3, right, close.top + 27));
}

void MainFrame::ShowCaptionStrip(bool show) { ui::Show(m_caption, show); }

void MainFrame::ShowPageHeading(int itemId) {
  m_titleTextId = 0;
  for (const Tab& tab : Tabs()) {
    if (tab.itemId == itemId && itemId != TabItem::Home) m_titleTextId = tab.textId;
  }
  ui::SetText(m_pageTitle, m_titleTextId ? Text(m_titleTextId) : std::wstring());
  if (const wchar_t* icon = PageIconOf(itemId)) ui::SetImage(m_pageIcon, icon, 1);
}

void MainFrame::ClearPageHeading() {
  m_titleTextId = 0;
  ui::SetText(m_pageTitle, std::wstring());
  ui::SetImage(m_pageIcon, L"", 1);
}
