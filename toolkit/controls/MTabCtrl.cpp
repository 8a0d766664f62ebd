#include "toolkit/controls/MTabCtrl.h"

#include <algorithm>

#include "platform/VirtualKeys.h"
#include "platform/UiScale.h"
#include "toolkit/core/ControlAccessibility.h"
#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/PaintManager.h"

namespace {
constexpr int kColumns = 4;
constexpr int kCaptionSize = 13;
constexpr ARGB kCaptionNormal = 0xFFFFFFFF;
constexpr ARGB kCaptionLit = 0xFF11A9FD;
}  // namespace

MTabCtrl::MTabCtrl(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
  m_hAlign = 1;
  m_vAlign = 4;
  m_states = 3;
  m_tabStop = 1;
}

int MTabCtrl::InsertItem(unsigned id, const CString& text, const CString& image, MControl* page, int states,
                         int width) {
  TabItemInfo item;
  item.id = static_cast<int>(id);
  item.text = text;
  item.page = page;
  item.states = states == -1 ? 3 : std::max(1, states);
  if (m_manager && !image.empty()) {
    if (ImgResInfo* info = m_manager->AddImgResInfo(image.c_str(), item.states)) {
      item.image = info->image.get();
      item.imageHeight = info->height;
      item.sliceWidth = item.image ? item.image->GetWidth() / item.states : 0;
    }
  }
  const int w = width > 0 ? width : item.sliceWidth > 0 ? item.sliceWidth : m_defaultItemWidth;
  item.rect = CRect(m_rect.left, m_rect.top, m_rect.left + w, m_rect.bottom);
  m_items.push_back(item);
  if (m_tabType == TAB_VERTICAL) {
    SetItemHeight(m_itemHeightPreferred, m_itemHeightMinimum, 0);
  } else {
    SetItemWidth(m_itemWidthPreferred, m_itemWidthMinimum, 0);
  }
  RefreshItems();
  return 1;
}

TabItemInfo* MTabCtrl::GetItemInfo(int index) {
  if (index < 0 || index >= GetItemCount()) return nullptr;
  return &m_items[static_cast<size_t>(index)];
}

int MTabCtrl::GetItemID(int index) const {
  if (index < 0 || index >= GetItemCount()) return 0;
  return m_items[static_cast<size_t>(index)].id;
}

int MTabCtrl::GetItemVisible(int index) const {
  if (index < 0 || index >= GetItemCount()) return 0;
  return m_items[static_cast<size_t>(index)].visible;
}

void MTabCtrl::SetItemVisible(int index, int visible) {
  if (index < 0 || index >= GetItemCount()) return;
  m_items[static_cast<size_t>(index)].visible = visible;
  RefreshItems();
}

int MTabCtrl::SetItemText(int index, const CString& text) {
  if (index < 0 || index >= GetItemCount()) return 0;
  m_items[static_cast<size_t>(index)].text = text;
  m_columnsValid = false;
  return 1;
}

void MTabCtrl::DeleteItem(int index) {
  if (index < 0 || index >= GetItemCount()) return;
  // The page stays with whoever owns it, hidden: no item shows it any more.
  if (MControl* page = m_items[static_cast<size_t>(index)].page) page->SetVisible(0, 1);
  m_items.erase(m_items.begin() + index);
  if (m_selected == index) m_selected = -1;
  else if (m_selected > index) --m_selected;
  if (m_tabType == TAB_VERTICAL) {
    SetItemHeight(m_itemHeightPreferred, m_itemHeightMinimum, 0);
  } else {
    SetItemWidth(m_itemWidthPreferred, m_itemWidthMinimum, 0);
  }
  RefreshItems();
}

void MTabCtrl::SetItemWidth(int preferred, int minimum, int refresh) {
  m_itemWidthPreferred = preferred;
  m_itemWidthMinimum = minimum;
  if (m_items.empty()) return;
  int w = preferred;
  if (minimum > 0) {
    const int available = (m_rect.Width() - m_padLeft - m_padRight) / GetItemCount();
    w = available < minimum ? minimum : available >= preferred ? preferred : available;
  }
  if (w != m_itemWidth) {
    m_itemWidth = w;
    if (refresh) RefreshItems();
  }
}

void MTabCtrl::SetItemHeight(int preferred, int minimum, int refresh) {
  m_itemHeightPreferred = preferred;
  m_itemHeightMinimum = minimum;
  if (m_items.empty()) return;
  int h = preferred;
  if (minimum > 0) {
    const int available = (m_rect.Height() - m_padTop - m_padBottom) / GetItemCount();
    h = available < minimum ? minimum : available >= preferred ? preferred : available;
  }
  if (h != m_itemHeight) {
    m_itemHeight = h;
    if (refresh) RefreshItems();
  }
}

void MTabCtrl::RefreshItems() {
  int x = m_rect.left + m_padLeft;
  int y = m_rect.top + m_padTop;
  for (TabItemInfo& item : m_items) {
    if (!item.visible) {
      item.rect.SetRectEmpty();
      item.closeRect.SetRectEmpty();
      continue;
    }
    if (m_tabType == TAB_VERTICAL) {
      if (m_stripWidth == 0) m_stripWidth = item.rect.Width();
      if (m_itemHeight == 0) m_itemHeight = item.imageHeight;
      // Items are as high as the strip height when one is set, else as
      // the item height (which falls back to the icon's height).
      const int h = m_stripHeight > 0 ? m_stripHeight : m_itemHeight;
      item.rect = CRect(x, y, x + m_stripWidth, y + h);
      y += h + 1;
    } else {
      if (m_itemWidth == 0) m_itemWidth = item.rect.Width();
      if (m_stripHeight == 0) m_stripHeight = item.imageHeight;
      item.rect = CRect(x, y, x + m_itemWidth, y + m_stripHeight);
      x += m_itemWidth;
    }
  }
  const int count = GetItemCount();
  if (m_selected >= count) {
    m_selected = -1;
    for (int i = count - 1; i >= 0; --i) {
      if (m_items[static_cast<size_t>(i)].visible) {
        m_selected = i;
        break;
      }
    }
  }
  if (m_hover >= count) m_hover = -1;
  ShowPages();
  m_columnsValid = false;
  UpdateControl(1);
}

void MTabCtrl::ShowPages() {
  // Hide first, then show, so two items sharing a page leave it shown.
  for (int i = 0; i < GetItemCount(); ++i) {
    MControl* page = m_items[static_cast<size_t>(i)].page;
    if (page && i != m_selected && page->IsVisible()) page->SetVisible(0, 1);
  }
  if (m_selected >= 0) {
    MControl* page = m_items[static_cast<size_t>(m_selected)].page;
    if (page && !page->IsVisible() && m_visible) page->SetVisible(1, 1);
  }
}

int MTabCtrl::SetSelectItem(int index) {
  if (index == m_selected || index < 0 || index >= GetItemCount()) return m_selected;
  m_previous = m_selected;
  m_selected = index;
  m_hover = -1;
  SendMessageW(CN_CLICK, static_cast<unsigned>(index), 0);
  ShowPages();
  UpdateControl(0);
  ControlAccessibility::SelectionChanged(this);
  return m_previous;
}

void MTabCtrl::SetControlRect(CRect rect) {
  m_rect = rect;
  if (m_tabType == TAB_VERTICAL) {
    SetItemHeight(m_itemHeightPreferred, m_itemHeightMinimum, 0);
  } else {
    SetItemWidth(m_itemWidthPreferred, m_itemWidthMinimum, 0);
  }
  RefreshItems();
}

void MTabCtrl::SetControlVisible(int visible) {
  m_visible = visible;
  for (int i = 0; i < GetItemCount(); ++i) {
    MControl* page = m_items[static_cast<size_t>(i)].page;
    if (page) page->SetVisible(visible && i == m_selected ? 1 : 0, 1);
  }
}

CRect MTabCtrl::StripRect() const {
  CRect strip = m_rect;
  if (m_tabType == TAB_VERTICAL) {
    if (m_stripWidth > 0) strip.right = std::min(strip.right, strip.left + m_stripWidth);
  } else if (m_stripHeight > 0) {
    strip.bottom = std::min(strip.bottom, strip.top + m_stripHeight);
  }
  return strip;
}

int MTabCtrl::ItemAt(CPoint point) const {
  for (int i = 0; i < GetItemCount(); ++i) {
    const TabItemInfo& item = m_items[static_cast<size_t>(i)];
    if (item.visible && item.rect.PtInRect(point)) return i;
  }
  return -1;
}

int MTabCtrl::OnCheckMouseResponse(unsigned flags, CPoint point) {
  (void)flags;
  if (!StripRect().PtInRect(point)) return 1;
  return ItemAt(point) >= 0 ? 1 : 0;
}

int MTabCtrl::OnControlMouseMove(unsigned flags, CPoint point) {
  (void)flags;
  const int before = m_hover;
  if (m_rect.PtInRect(point)) {
    if (m_hover >= 0 && m_items[static_cast<size_t>(m_hover)].rect.PtInRect(point)) {
      if (m_tooltipItem != m_hover) {
        m_tooltipItem = m_hover;
        const TabItemInfo& item = m_items[static_cast<size_t>(m_hover)];
        if (m_manager && !item.text.empty()) {
          m_manager->SetTooltip(item.text.c_str(), item.rect);
          m_manager->SetTooltipCtrlID(m_id);
        }
      }
    } else if (m_hover >= 0) {
      m_hover = -1;
      m_tooltipItem = -1;
      if (m_manager) m_manager->ClearTooltip();
    } else {
      m_hover = ItemAt(point);
    }
  } else {
    m_hover = -1;
    m_tooltipItem = -1;
    if (m_manager && m_manager->GetTooltipCtrlID() == m_id) m_manager->ClearTooltip();
  }
  if (m_hover != before) {
    UpdateControl(0);
    return 1;
  }
  return m_hover >= 0 ? 1 : 0;
}

int MTabCtrl::OnControlLButtonDown(unsigned flags, CPoint point) {
  (void)flags;
  (void)point;
  m_pressed = 1;
  return 1;
}

int MTabCtrl::OnControlLButtonUp(unsigned flags, CPoint point) {
  (void)flags;
  if (point.x > 0 && point.y > 0 && m_hover >= 0 && m_items[static_cast<size_t>(m_hover)].rect.PtInRect(point)) {
    SetSelectItem(m_hover);
  }
  m_pressed = 0;
  UpdateControl(0);
  return 1;
}

int MTabCtrl::OnControlScroll(int kind, unsigned down, CPoint point) {
  if (m_selected < 0) return 0;
  const TabItemInfo& item = m_items[static_cast<size_t>(m_selected)];
  if (!item.page || !item.rect.PtInRect(point)) return 0;
  return item.page->OnScroll(kind, down, point);
}

int MTabCtrl::OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) {
  if (m_selected < 0) return 0;
  MControl* page = m_items[static_cast<size_t>(m_selected)].page;
  return page ? page->OnKeyDown(vk, repeat, modifiers) : 0;
}

int MTabCtrl::OnFocusKey(unsigned vk, unsigned modifiers) {
  if (!m_enabled || modifiers != 0) return 0;
  const int key = static_cast<int>(vk);
  const bool vertical = m_tabType == TAB_VERTICAL;
  int step = 0;
  if (key == (vertical ? VirtualKey::Up : VirtualKey::Left)) step = -1;
  else if (key == (vertical ? VirtualKey::Down : VirtualKey::Right)) step = 1;
  else if (key == VirtualKey::Home || key == VirtualKey::End) step = 0;
  else return 0;
  const int count = GetItemCount();
  int index = -1;
  if (step == 0) {
    for (int k = 0; k < count; ++k) {
      const int i = key == VirtualKey::Home ? k : count - 1 - k;
      if (m_items[static_cast<size_t>(i)].visible) {
        index = i;
        break;
      }
    }
  } else {
    for (int i = m_selected + step; i >= 0 && i < count; i += step) {
      if (m_items[static_cast<size_t>(i)].visible) {
        index = i;
        break;
      }
    }
  }
  if (index >= 0 && index != m_selected) SetSelectItem(index);
  return 1;
}

CRect MTabCtrl::GetFocusMarkRect() const {
  if (m_selected < 0 || m_selected >= GetItemCount()) return m_rect;
  const TabItemInfo& item = m_items[static_cast<size_t>(m_selected)];
  return item.visible && !item.rect.IsRectEmpty() ? item.rect : m_rect;
}

long MTabCtrl::OnBaseMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  return m_parent ? m_parent->OnBaseMessage(id, code, wParam, lParam) : 0;
}

void MTabCtrl::RenderColumns() {
  const int columnWidth = m_stripWidth > 0 ? m_stripWidth : m_rect.Width();
  const int height = m_rect.Height();
  m_columnsValid = true;
  if (columnWidth <= 0 || height <= 0) return;
  const double scale = platform::GetUiScale();
  if (!m_columns.IsValid() || m_columns.Width() != columnWidth * kColumns || m_columns.Height() != height ||
      m_columns.Scale() != scale) {
    m_columns = Canvas(columnWidth * kColumns, height, scale);
  } else {
    m_columns.Clear(0);
  }
  if (!m_columns.IsValid()) return;
  TextFont font{GetFontFamily(), kCaptionSize, m_fontStyle};
  TextFormat centred;
  centred.horizontal = TextAlign::Center;
  centred.vertical = TextAlign::Center;
  for (int j = 0; j < kColumns; ++j) {
    const int x0 = j * columnWidth + m_padLeft;
    for (const TabItemInfo& item : m_items) {
      if (!item.visible || !item.image || item.sliceWidth <= 0) continue;
      const int w = item.rect.Width();
      const int h = item.rect.Height();
      const int t = item.rect.top - m_rect.top;
      const int slice = std::min(j, item.states - 1);
      m_columns.DrawCanvas(item.image->GetFrame(0), x0 + (w - item.sliceWidth) / 2,
                           t + (h - item.imageHeight - 25) / 2, item.sliceWidth, item.imageHeight,
                           slice * item.sliceWidth, 0, item.sliceWidth, item.imageHeight);
      if (!item.text.empty()) {
        const int ty = t + item.imageHeight + (h - item.imageHeight - 20) / 2 + 3;
        m_columns.DrawText(item.text, CRect(x0, ty, x0 + w, ty + 20), font, centred,
                           j == 0 ? kCaptionNormal : kCaptionLit);
      }
    }
  }
}

void MTabCtrl::DrawControl(Canvas& dc, CRect clip) {
  (void)clip;
  if (m_tabType != TAB_VERTICAL) {
    // The horizontal strip draws each item's slice stretched over its
    // rectangle with the caption centred.
    for (int i = 0; i < GetItemCount(); ++i) {
      const TabItemInfo& item = m_items[static_cast<size_t>(i)];
      if (!item.visible || !item.image) continue;
      const int slice = std::min(i == m_selected ? 2 : i == m_hover ? 1 : 0, item.states - 1);
      dc.DrawCanvas(item.image->GetFrame(0), item.rect.left, item.rect.top, item.rect.Width(), item.rect.Height(),
                    slice * item.sliceWidth, 0, item.sliceWidth, item.imageHeight);
      dc.DrawText(item.text, item.rect, GetDrawFont(), GetDrawFormat(), m_textColour);
    }
    m_cacheValid = 1;
    return;
  }
  if (!m_columnsValid || !m_cacheValid) RenderColumns();
  m_cacheValid = 1;
  if (!m_columns.IsValid()) return;
  const int columnWidth = m_columns.Width() / kColumns;
  // Each item shows from the column of its state: selected, hover, normal.
  for (int i = 0; i < GetItemCount(); ++i) {
    const TabItemInfo& item = m_items[static_cast<size_t>(i)];
    if (!item.visible || item.rect.IsRectEmpty()) continue;
    const int column = i == m_selected ? 2 : i == m_hover ? 1 : 0;
    const int sx = column * columnWidth + (item.rect.left - m_rect.left);
    const int sy = item.rect.top - m_rect.top;
    const int w = std::min(item.rect.Width(), columnWidth - (item.rect.left - m_rect.left));
    const int h = std::min(item.rect.Height(), m_columns.Height() - sy);
    if (w <= 0 || h <= 0) continue;
    dc.DrawCanvas(m_columns, item.rect.left, item.rect.top, w, h, sx, sy, w, h);
  }
}

namespace {
// The layout files and the dialogs make this control by name.
const ControlFactory::Registration kRegistration({.name = L"MTabCtrl",
                                                .atTopLevel = true,
                                                .inPanel = true,
                                                .takesTitle = false,
                                                .takesEnabled = true,
                                                .make = ControlFactory::MakePlain<MTabCtrl>});
}  // namespace

void MTabCtrl::DescribeAccessible(platform::AccessibleDescription& out) const {
  MControl::DescribeAccessible(out);
  out.role = platform::AccessibleRole::PageTabList;
  out.choosesChildren = true;
}

void MTabCtrl::DescribeAccessibleItem(int index, platform::AccessibleDescription& out) const {
  namespace state = platform::accessible_state;
  const TabItemInfo& item = m_items[static_cast<size_t>(index)];
  out.role = platform::AccessibleRole::PageTab;
  out.name = item.text;
  out.states = state::kSelectable;
  if (m_enabled) out.states |= state::kEnabled;
  if (item.visible) out.states |= state::kVisible;
  if (item.visible && m_visible && IsParentVisible()) out.states |= state::kShowing;
  if (index == m_selected) out.states |= state::kSelected;
  out.actions = {"click"};
}

CRect MTabCtrl::GetAccessibleItemRect(int index) const { return m_items[static_cast<size_t>(index)].rect; }

bool MTabCtrl::DoAccessibleAction(int item, int action) {
  if (item < 0 || item >= GetItemCount() || action != 0 || !m_items[static_cast<size_t>(item)].visible) return false;
  SetSelectItem(item);
  return true;
}
