#include "toolkit/controls/MenuWnd.h"

#include <algorithm>

#include "platform/UiLoop.h"
#include "platform/VirtualKeys.h"
#include "toolkit/controls/MenuItem.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/Manager.h"
#include "toolkit/core/SkinFolder.h"

using namespace platform;

MenuWnd::MenuWnd(MObject* parent)
    : MPopupWnd(parent), m_fontName(Manager::GetFontName()), m_fontSize(Manager::GetFontWidth()) {
  m_colourKey = 0xFFFFFF;
}

int MenuWnd::CreateWindowAt(WindowHandle owner, CPoint pt, unsigned message, int width) {
  m_message = message;
  m_owner = owner;
  m_point = pt;
  if (width > 0) m_menuWidth = width;
  const CRect rect(pt.x, pt.y, pt.x + m_menuWidth, pt.y + m_menuWidth);
  // Made hidden: ShowModal shows it once the items are in.
  return MWindow::Create(owner, L"Menu Window", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW,
                         rect) != 0
             ? 1
             : 0;
}

int MenuWnd::Create(WindowHandle owner, CPoint pt, unsigned message, const CString& backImage, int margin, int width,
                    enumBackMode mode) {
  m_backImage = backImage;
  m_backMargin = margin;
  m_backMode = mode;
  return CreateWindowAt(owner, pt, message, width);
}

int MenuWnd::Create(WindowHandle owner, CPoint pt, unsigned message, unsigned resId, int margin, int width,
                    enumBackMode mode) {
  m_backResource = resId;
  m_backMargin = margin;
  m_backMode = mode;
  return CreateWindowAt(owner, pt, message, width);
}

int MenuWnd::Create(WindowHandle owner, CPoint pt, unsigned message) {
  return CreateWindowAt(owner, pt, message, 0);
}

void MenuWnd::InitUI(CRect client) {
  (void)client;
  m_paintManager.SetBackMode(m_backMode, m_backMargin);
  if (!m_backImage.empty()) m_paintManager.LoadBKImage(m_backImage);
  else if (m_backResource) m_paintManager.LoadBKImage(m_backResource, L"PNG");
  SetMenuPoint();
}

void MenuWnd::SetFont(const CString& name, int size, int style) {
  m_fontName = name;
  m_fontSize = size;
  m_fontStyle = style;
}

int MenuWnd::SetHoverImage(const CString& file) {
  std::unique_ptr<Image> image = MRender::LoadImageFromFile(SkinFolder::SkinFile(file));
  if (!image) return 0;
  m_hoverImage = std::move(image);
  SetMenuPoint();
  return 1;
}

std::vector<MenuItem*> MenuWnd::Items() {
  std::vector<MenuItem*> items;
  for (MControl* control : m_paintManager.GetControls()) {
    if (auto* item = dynamic_cast<MenuItem*>(control)) items.push_back(item);
  }
  return items;
}

int MenuWnd::AddMenu(const CString& text, unsigned id, const CString& image, int, int) {
  TextFont font{m_paintManager.FindTempFont(m_fontName.c_str()), m_fontSize, m_fontStyle};
  TextFormat format;
  const CSize size = MRender::GetTextBounds(font, format, text);
  if (m_menuWidth - m_textLeft - 4 < size.cx) m_menuWidth = size.cx + m_textLeft + 4;
  auto* item = dynamic_cast<MenuItem*>(m_paintManager.CreateControl(this, L"MenuItem", id, CRect(), text.c_str(), 1, 1));
  if (item) {
    item->SetFont(m_fontName.c_str(), m_fontSize, m_fontStyle);
    if (!image.empty()) item->SetImage(image.c_str(), 4);
  }
  SetMenuPoint();
  return -1;
}

int MenuWnd::AddMenu(const CString& text, unsigned id, int imageResource, int a, int b) {
  const int result = AddMenu(text, id, CString(), a, b);
  if (imageResource != -1) {
    if (auto* item = dynamic_cast<MenuItem*>(m_paintManager.GetControl(id))) {
      item->SetImage(static_cast<unsigned>(imageResource), L"PNG", 4);
    }
  }
  return result;
}

void MenuWnd::AddSeparator(unsigned id, const CString& image) {
  auto* item = dynamic_cast<MenuItem*>(m_paintManager.CreateControl(this, L"MenuItem", id, CRect(), L"", 1, 1));
  if (item) {
    item->SetSeparator(1);
    if (!image.empty()) item->SetImage(image.c_str(), 1);
  }
  SetMenuPoint();
}

void MenuWnd::EnableItem(unsigned id, int enabled) {
  if (MControl* item = m_paintManager.GetControl(id)) item->SetEnabled(enabled);
}

void MenuWnd::SetMenuPoint() {
  int y = m_topPadding == 0 ? 2 : m_topPadding;
  for (MenuItem* item : Items()) {
    item->SetFrameWidth(m_frameWidth);
    const CRect old = item->GetRect();
    CRect rect;
    if (!item->IsVisible()) {
      rect.SetRectEmpty();
    } else if (item->IsSeparator()) {
      rect = CRect(m_textLeft + 1, y + 1, m_menuWidth - 1, y + 2);
      y += 4;
    } else {
      rect = CRect(2, y, m_menuWidth - 2, y + m_itemHeight);
      y += m_itemHeight;
      item->SetTextLeft(m_textLeft);
      item->SetSelectColor(m_selectColour);
      item->SetHoverImage(m_hoverImage.get());
      item->SetArrowImage(m_arrowImage.get());
    }
    item->SetControlRect(rect);
    CRect both;
    both.UnionRect(old, rect);
    if (item->IsVisible()) item->UpdateControl(both, 1, 0);
  }
  const int height = y + (m_bottomPadding == 0 ? 2 : m_bottomPadding);
  if (!GetSafeHwnd()) return;
  // The menu opens down and to the right of its point, and to the other
  // side where that would leave the work area.
  const platform::Rect work = GetWorkArea();
  int x = m_point.x;
  int top = m_point.y;
  if (x + m_menuWidth > work.right) x = std::max(work.left, m_point.x - m_menuWidth);
  if (top + height > work.bottom) top = std::max(work.top, m_point.y - height);
  MoveWindow(CRect(x, top, x + m_menuWidth, top + height));
  InvalidateRect(nullptr, 0);
}

void MenuWnd::CloseWindow() { MPopupWnd::CloseWindow(); }

long MenuWnd::SendMessageToParent(unsigned id, unsigned code, unsigned wParam, long lParam) {
  (void)id;
  if (m_owner && !m_chosen) {
    m_chosen = true;
    platform::PostMessage(m_owner, m_message, wParam, lParam);
  }
  if (code == CN_CLICK) CloseWindow();
  return 1;
}

long MenuWnd::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  (void)lParam;
  if (code == CN_CLICK || code == CN_TOGGLE) return SendMessageToParent(id, code, wParam, static_cast<long>(id));
  return 1;
}

int MenuWnd::OnPopupKey(unsigned vk) {
  const int key = static_cast<int>(vk);
  std::vector<MenuItem*> items = Items();
  std::vector<MenuItem*> choosable;
  for (MenuItem* item : items) {
    if (item->IsVisible() && item->IsEnabled() && !item->IsSeparator()) choosable.push_back(item);
  }
  if (choosable.empty()) return key == VirtualKey::Up || key == VirtualKey::Down || key == VirtualKey::Return;
  const int n = static_cast<int>(choosable.size());
  if (key == VirtualKey::Down || key == VirtualKey::Up) {
    if (m_keyItem >= n) m_keyItem = -1;
    if (m_keyItem < 0) m_keyItem = key == VirtualKey::Down ? 0 : n - 1;
    else m_keyItem = (m_keyItem + (key == VirtualKey::Down ? 1 : n - 1)) % n;
    for (int i = 0; i < n; ++i) choosable[static_cast<size_t>(i)]->SetHighlight(i == m_keyItem ? 1 : 0);
    return 1;
  }
  if (key == VirtualKey::Return) {
    if (m_keyItem >= 0 && m_keyItem < n) {
      MenuItem* item = choosable[static_cast<size_t>(m_keyItem)];
      OnMessage(item->GetControlID(), CN_CLICK, 0, 0);
    }
    return 1;
  }
  return 0;
}

int MenuWnd::ShowModal(int showCommand) {
  const int result = MWindow::ShowModal(showCommand);
  // The window and every handler of it have finished by now.
  delete this;
  return result;
}
