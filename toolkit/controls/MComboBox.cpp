#include "toolkit/controls/MComboBox.h"

#include <algorithm>
#include <utility>

#include "platform/UiScale.h"
#include "platform/UiLoop.h"
#include "platform/VirtualKeys.h"
#include "toolkit/core/ControlAccessibility.h"
#include "toolkit/controls/CComboBoxList.h"
#include "toolkit/controls/CComboBoxWnd.h"
#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/PaintManager.h"

namespace {
constexpr int kStates = 4;
constexpr ARGB kDisabledText = 0xFF808080;
// The picture's unscaled corners: left, top, right (the arrow), bottom.
constexpr int kGridLeft = 10, kGridTop = 10, kGridRight = 36, kGridBottom = 10;
// The child id a click on the arrow part would come from.
constexpr unsigned kArrowChild = 9;

CRect TextRectOf(CRect rect) {
  return CRect(6, 6, rect.Width() - 30, rect.Height() - 6);
}
}  // namespace

MComboBox::MComboBox(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1), m_textRect(TextRectOf(rect)) {
  m_state = enabled ? 0 : 3;
  m_vAlign = 4;
  m_tabStop = 1;
}

MComboBox::~MComboBox() = default;

int MComboBox::AddItem(const CString& text, long data, const CString& image, ARGB colour) {
  return InsertItem(-1, text, data, image, colour);
}

int MComboBox::InsertItem(int index, const CString& text, long data, const CString& image, ARGB colour) {
  if (index < -1 || (index > GetItemCount() - 1 && !m_items.empty())) return -1;
  auto item = std::make_unique<ComboItem>();
  item->text = text;
  item->data = data;
  item->image = image;
  item->colour = colour;
  if (index == -1 || m_items.empty()) m_items.push_back(std::move(item));
  else m_items.insert(m_items.begin() + index, std::move(item));
  return GetItemCount() - 1;
}

int MComboBox::SetItemText(int index, const CString& text) {
  if (index < 0 || index >= GetItemCount()) return 0;
  ComboItem& item = *m_items[static_cast<size_t>(index)];
  if (item.text != text) {
    item.text = text;
    if (index == m_curSel) m_title = text;
  }
  UpdateControl(1);
  return 1;
}

CString MComboBox::GetItemText(int index) const {
  if (index < 0 || index >= GetItemCount()) return {};
  return m_items[static_cast<size_t>(index)]->text;
}

int MComboBox::SetCurSel(int index) {
  if (index < -1 || index >= GetItemCount()) return 0;
  m_curSel = index;
  m_title = index == -1 ? CString() : m_items[static_cast<size_t>(index)]->text;
  UpdateControl(1);
  ControlAccessibility::SelectionChanged(this);
  ControlAccessibility::NameChanged(this);
  return 1;
}

int MComboBox::FindData(long data) const {
  for (int i = 0; i < GetItemCount(); ++i) {
    if (m_items[static_cast<size_t>(i)]->data == data) return i;
  }
  return -1;
}

int MComboBox::SelectData(long data) {
  const int index = FindData(data);
  if (index < 0) return 0;
  SetCurSel(index);
  return 1;
}

int MComboBox::SetItemData(int index, long data) {
  if (index < 0 || index >= GetItemCount()) return 0;
  m_items[static_cast<size_t>(index)]->data = data;
  return 1;
}

long MComboBox::GetItemData(int index) const {
  if (index < 0 || index >= GetItemCount()) return 0;
  return m_items[static_cast<size_t>(index)]->data;
}

long MComboBox::GetCurData() const { return GetItemData(m_curSel); }

int MComboBox::DeleteItem(int index) {
  if (index < 0 || index >= GetItemCount()) return 0;
  m_items.erase(m_items.begin() + index);
  if (m_curSel == index) {
    m_curSel = -1;
    m_title.clear();
  } else if (m_curSel > index) {
    --m_curSel;
  }
  UpdateControl(1);
  return 1;
}

int MComboBox::DelAllItems() {
  m_curSel = -1;
  m_title.clear();
  m_items.clear();
  UpdateControl(1);
  return 1;
}

void MComboBox::SetControlTitle(const wchar_t* title) {
  MControlFont::SetControlTitle(title);
  m_cacheValid = 0;
}

void MComboBox::SetControlRect(CRect rect) {
  if (rect.Size() != m_rect.Size()) m_cacheValid = 0;
  m_rect = rect;
  m_textRect = TextRectOf(rect);
}

void MComboBox::SetControlEnabled(int enabled) {
  m_enabled = enabled;
  m_state = enabled ? 0 : 3;
  UpdateControl(0);
}

void MComboBox::Render() {
  const int w = m_rect.Width();
  const int h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  const double scale = platform::GetUiScale();
  if (!m_stateImages.IsValid() || m_stateImages.Width() != w * kStates || m_stateImages.Height() != h ||
      m_stateImages.Scale() != scale) {
    m_stateImages = Canvas(w * kStates, h, scale);
  } else {
    m_stateImages.Clear(0);
  }
  if (!m_stateImages.IsValid()) return;
  const TextFont font = GetDrawFont();
  TextFormat format;
  format.horizontal = TextAlign::Near;
  format.vertical = TextAlign::Center;
  format.ellipsis = true;
  for (int i = 0; i < kStates; ++i) {
    const CRect area(i * w, 0, (i + 1) * w, h);
    if (m_image && m_sliceWidth > 0) {
      MRender::DrawImageFrameMID(m_stateImages, m_image, area, std::min(i, m_states - 1) * m_sliceWidth, 0,
                                 m_sliceWidth, m_imageHeight, kGridLeft, kGridTop, kGridRight, kGridBottom);
    }
    if (!m_title.empty()) {
      const CRect text(i * w + m_textRect.left, 0, i * w + m_textRect.right, h);
      m_stateImages.DrawText(m_title, text, font, format, i == 3 ? kDisabledText : m_textColour);
    }
  }
}

void MComboBox::DrawControl(Canvas& dc, CRect clip) {
  (void)clip;
  if (!m_cacheValid || !m_stateImages.IsValid()) Render();
  m_cacheValid = 1;
  if (!m_stateImages.IsValid()) return;
  const int state = m_open ? 2 : std::clamp(m_state, 0, kStates - 1);
  const int w = m_rect.Width();
  dc.DrawCanvas(m_stateImages, m_rect.left, m_rect.top, w, m_rect.Height(), state * w, 0, w, m_rect.Height());
}

int MComboBox::OnControlMouseMove(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled || m_pressed) return 0;
  const int state = m_rect.PtInRect(point) ? 1 : 0;
  if (state != m_state) {
    m_state = state;
    UpdateControl(0);
  }
  return state;
}

int MComboBox::OnControlLButtonDown(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  m_pressedHere = true;
  if (m_state != 2) {
    m_state = 2;
    m_open = 0;
    UpdateControl(0);
  }
  return 1;
}

int MComboBox::OnControlLButtonUp(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled) return 0;
  const bool pressedHere = std::exchange(m_pressedHere, false);
  if (m_rect.PtInRect(point)) {
    m_state = 1;
    if (pressedHere) OpenPopup();
  } else {
    m_state = 0;
  }
  UpdateControl(0);
  return 1;
}

int MComboBox::OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) {
  // The hot key is taken but does not open the drop-down.
  return MControlFont::OnControlKeyDown(vk, repeat, modifiers);
}

int MComboBox::OnFocusKey(unsigned vk, unsigned modifiers) {
  if (!m_enabled) return 0;
  const int key = static_cast<int>(vk);
  constexpr int kF4 = VirtualKey::F1 + 3;
  const bool open = (modifiers == 0 && (key == VirtualKey::Return || key == VirtualKey::Space || key == kF4)) ||
                    (modifiers == kKeyModifierAlt && key == VirtualKey::Down);
  if (open) {
    OpenPopup();
    return 1;
  }
  if (modifiers != 0 || GetItemCount() == 0) return 0;
  int index = m_curSel;
  switch (key) {
    case VirtualKey::Up: index = std::max(0, m_curSel - 1); break;
    case VirtualKey::Down: index = std::min(GetItemCount() - 1, m_curSel + 1); break;
    case VirtualKey::Home: index = 0; break;
    case VirtualKey::End: index = GetItemCount() - 1; break;
    default: return 0;
  }
  if (index != m_curSel) {
    SetCurSel(index);
    SendMessageW(CN_CLICK, static_cast<unsigned>(index), 0);
  }
  return 1;
}

void MComboBox::OpenPopup() {
  if (!m_manager || !m_manager->GetPaintWnd() || !m_manager->GetPaintWnd()->Exists()) return;
  platform::Window* host = m_manager->GetPaintWnd();
  const int rows = std::min(GetItemCount(), kDropRows);
  const int listHeight = rows * kDropRowHeight;
  const platform::Point below = host->ClientToScreen({m_rect.left, m_rect.bottom + 2});
  CRect rect(below.x + 4, below.y, below.x + m_rect.Width() - 6, below.y + listHeight + 12);
  if (rect.bottom > platform::GetWorkArea().bottom) {
    const platform::Point above = host->ClientToScreen({m_rect.left, m_rect.top});
    rect = CRect(above.x, above.y - listHeight - 12, above.x + m_rect.Width(), above.y);
  }
  // The earlier drop-down's window is gone (it closes before another can
  // open); its object goes now.
  m_popup.reset();
  m_popup = std::make_unique<CComboBoxWnd>(this, m_scrollV, m_scrollH);
  m_popup->SetupBackTranslucent(0xF1F1F1, 255);
  if (!m_popup->Create(host->GetHandle(), L"ComboWnd", platform::WS_POPUP | platform::WS_CLIPSIBLINGS |
                                                           platform::WS_CLIPCHILDREN,
                       platform::WS_EX_TOOLWINDOW | platform::WS_EX_LAYERED, rect)) {
    m_popup.reset();
    return;
  }
  if (!m_backImage.empty()) {
    m_popup->SetBackMode(BACK_MODE_FRAME, 6);
    m_popup->LoadBKImage(m_backImage);
  } else if (m_backResource) {
    m_popup->SetBackMode(BACK_MODE_FRAME, 6);
    m_popup->LoadBKImage(m_backResource, m_backType);
  }
  if (CComboBoxList* list = m_popup->GetList()) {
    for (const auto& item : m_items) list->AddItem(item->text, item->data, item->image, item->colour);
    list->SetCurSel(m_curSel);
    if (m_curSel >= 0) list->MoveSelection(0);
    list->SetTextColor(m_textColour);
  }
  m_popup->ShowWindow(platform::SW_SHOW);
  // The drop-down takes the keyboard once the server has it on the
  // screen; keys typed on before that are its too.
  m_popup->SetFocus();
  m_open = 1;
  UpdateControl(0);
}

long MComboBox::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  bool redraw = false;
  if (id != kArrowChild && code == CN_CLICK && lParam == CComboBoxList::kChosen) {
    SetCurSel(static_cast<int>(wParam));
    SendMessageW(CN_CLICK, wParam, 0);
    m_open = 0;
    redraw = true;
  } else if (id == kArrowChild && code == CN_CLICK) {
    OpenPopup();
    redraw = true;
  } else if (code == CComboBoxWnd::kPopupClosed) {
    m_open = 0;
    m_state = 0;
    redraw = true;
  }
  if (redraw) UpdateControl(0);
  return 0;
}

long MComboBox::OnBaseMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  return OnMessage(id, code, wParam, lParam);
}

namespace {
// The layout files and the dialogs make this control by name.
const ControlFactory::Registration kRegistration({.name = L"MComboBox",
                                                .atTopLevel = true,
                                                .inPanel = true,
                                                .takesTitle = false,
                                                .takesEnabled = true,
                                                .make = ControlFactory::MakePlain<MComboBox>});
}  // namespace

void MComboBox::DescribeAccessible(platform::AccessibleDescription& out) const {
  MControl::DescribeAccessible(out);
  out.role = platform::AccessibleRole::ComboBox;
  out.name = m_title.empty() ? m_tooltip : m_title;
  if (!m_tooltip.empty() && m_tooltip != out.name) out.description = m_tooltip;
  out.choosesChildren = true;
  out.actions = {"press"};
}

void MComboBox::DescribeAccessibleItem(int index, platform::AccessibleDescription& out) const {
  namespace state = platform::accessible_state;
  out.role = platform::AccessibleRole::ListItem;
  out.name = m_items[static_cast<size_t>(index)]->text;
  out.states = state::kSelectable | state::kVisible;
  if (m_enabled) out.states |= state::kEnabled;
  if (index == m_curSel) out.states |= state::kSelected;
  out.actions = {"click"};
}

bool MComboBox::DoAccessibleAction(int item, int action) {
  if (action != 0 || !m_enabled) return false;
  if (item < 0) {
    OpenPopup();
    return true;
  }
  if (item >= GetItemCount()) return false;
  // What choosing the entry in the drop-down does.
  SetCurSel(item);
  SendMessageW(CN_CLICK, static_cast<unsigned>(item), 0);
  return true;
}
