#include "toolkit/controls/KeyFuncControl.h"

#include "platform/VirtualKeys.h"
#include "toolkit/core/ControlAccessibility.h"
#include "toolkit/controls/DirectionalMove.h"
#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/PaintManager.h"
#include "toolkit/core/SkinFolder.h"

KeyFuncControl::KeyFuncControl(MObject* parent, unsigned id, CRect rect, int visible)
    : MPanel(parent, id, rect, visible) {
  m_tabStop = 1;
}

KeyFuncControl::~KeyFuncControl() = default;

void KeyFuncControl::InitControl(PaintManager* manager) {
  MPanel::InitControl(manager);
  SetControlRect(m_rect);
}

void KeyFuncControl::SetControlRect(CRect rect) {
  // The entries keep their places: only the (hidden) bars follow.
  MPanel::SetControlRect(rect);
}

long KeyFuncControl::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  return m_parent ? m_parent->OnBaseMessage(id, code, wParam, lParam) : 0;
}

void KeyFuncControl::InitItemInfo(const std::vector<KeyFuncItemInfo>& entries) {
  ClearItems();
  m_items.reserve(entries.size());
  for (const KeyFuncItemInfo& entry : entries) {
    auto item = std::make_unique<KeyFuncItem>();
    item->text = entry.text;
    item->code = entry.code;
    item->rect = entry.rect;
    if (!entry.iconFile.empty()) item->icon = MRender::LoadImageFromFile(SkinFolder::SkinFile(entry.iconFile));
    m_items.push_back(std::move(item));
  }
  m_labelSizes.assign(m_items.size(), 0);
  m_baseValid = false;
  if (m_visible) UpdateControl(1);
}

void KeyFuncControl::ClearItems() {
  HideTooltip();
  m_items.clear();
  m_keyboardIndex = -1;
  m_labelSizes.clear();
  m_baseValid = false;
  m_hoverIndex = m_pressedIndex = m_checkedIndex = -1;
}

void KeyFuncControl::SetItemDesc(int code, const CString& text) {
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i]->code == code) {
      m_items[i]->text = text;
      if (i < m_labelSizes.size()) m_labelSizes[i] = 0;
      m_baseValid = false;
      return;
    }
  }
}

bool KeyFuncControl::GetCurItemData(int& reserved, int& code, int& data1, int& data2, CString& text) const {
  (void)reserved;
  if (m_pressedIndex < 0 || m_pressedIndex >= static_cast<int>(m_items.size())) return false;
  const KeyFuncItem& item = *m_items[m_pressedIndex];
  code = item.code;
  data1 = item.data1;
  data2 = item.data2;
  text = item.text;
  return true;
}

void KeyFuncControl::SetItemCheckByItemData(int code, int data1, int data2) {
  m_pressedIndex = -1;
  m_checkedIndex = -1;
  if (code != 0) {
    for (size_t i = 0; i < m_items.size(); ++i) {
      const KeyFuncItem& item = *m_items[i];
      if (item.code == code && item.data1 == data1 && item.data2 == data2) {
        m_checkedIndex = static_cast<int>(i);
        break;
      }
    }
  }
  if (m_visible) UpdateControl(1);
}

CRect KeyFuncControl::ItemWindowRect(const KeyFuncItem& item) const {
  CRect r = item.rect;
  r.OffsetRect(m_rect.left, m_rect.top);
  return r;
}

int KeyFuncControl::ItemAt(CPoint point) const {
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (ItemWindowRect(*m_items[i]).PtInRect(point)) return static_cast<int>(i);
  }
  return -1;
}

void KeyFuncControl::RequestCursor(const wchar_t* name) {
  m_requestedCursor = name;
  if (m_manager) m_manager->SetCursor(name);
}

void KeyFuncControl::HideTooltip() {
  m_tooltipIndex = -1;
  if (m_manager && m_manager->GetTooltipCtrlID() == m_id) m_manager->ClearTooltip();
}

int KeyFuncControl::OnControlMouseMove(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled) return 0;
  const int before = m_hoverIndex;
  if (m_rect.PtInRect(point)) {
    if (m_hoverIndex >= 0 && m_hoverIndex < static_cast<int>(m_items.size()) &&
        ItemWindowRect(*m_items[m_hoverIndex]).PtInRect(point)) {
      RequestCursor(L"hand");
      const KeyFuncItem& item = *m_items[m_hoverIndex];
      if (item.code > kLastPlainCode && !item.text.empty() && m_tooltipIndex != m_hoverIndex && m_manager) {
        m_tooltipIndex = m_hoverIndex;
        m_manager->SetTooltip(item.text.c_str(), ItemWindowRect(item));
        m_manager->SetTooltipCtrlID(m_id);
      }
      return 1;
    }
    if (m_hoverIndex >= 0) {
      m_hoverIndex = -1;
      RequestCursor(L"arrow");
      HideTooltip();
    }
    m_hoverIndex = ItemAt(point);
    // The hand shows from the first move onto an entry.
    if (m_hoverIndex >= 0) RequestCursor(L"hand");
  } else {
    if (!m_requestedCursor.empty() && m_requestedCursor != L"arrow") RequestCursor(L"arrow");
    if (m_manager && m_manager->GetTooltipCtrlID() == m_id) HideTooltip();
    m_hoverIndex = -1;
  }
  if (m_hoverIndex != before && m_visible) UpdateControl(1);
  return 0;
}

int KeyFuncControl::OnControlLButtonDown(unsigned flags, CPoint point) {
  (void)flags;
  // A disabled list swallows the press.
  if (!m_enabled) return 1;
  if (m_rect.PtInRect(point)) {
    // The press counts where it lands, even with no move before it.
    m_hoverIndex = ItemAt(point);
    m_pressedIndex = m_hoverIndex;
    SendMessageW(CN_PRESS, static_cast<unsigned>(m_pressedIndex), 0);
  }
  if (m_visible) UpdateControl(1);
  return 1;
}

int KeyFuncControl::OnFocusKey(unsigned vk, unsigned modifiers) {
  if (!m_enabled || modifiers != 0 || m_items.empty()) return 0;
  const int key = static_cast<int>(vk);
  const int count = static_cast<int>(m_items.size());
  if (m_keyboardIndex < 0 || m_keyboardIndex >= count) {
    // The arrows start from the function the key has now, when it shows one.
    m_keyboardIndex = m_checkedIndex >= 0 && m_checkedIndex < count ? m_checkedIndex : -1;
  }
  if (key == VirtualKey::Return || key == VirtualKey::Space) {
    if (m_keyboardIndex < 0) return 1;
    m_pressedIndex = m_keyboardIndex;
    SendMessageW(CN_PRESS, static_cast<unsigned>(m_pressedIndex), 0);
    if (m_visible) UpdateControl(1);
    return 1;
  }
  std::vector<CRect> rects;
  rects.reserve(m_items.size());
  for (const auto& item : m_items) rects.push_back(item->rect);
  const int next = MoveInDirection(rects, m_keyboardIndex, vk);
  if (next < 0) return 0;
  if (next != m_keyboardIndex) {
    m_keyboardIndex = next;
    m_hoverIndex = next;
    if (m_visible) UpdateControl(1);
  }
  return 1;
}

CRect KeyFuncControl::GetFocusMarkRect() const {
  if (m_keyboardIndex < 0 || m_keyboardIndex >= static_cast<int>(m_items.size())) return m_rect;
  return ItemWindowRect(*m_items[static_cast<size_t>(m_keyboardIndex)]);
}

int KeyFuncControl::OnControlLButtonUp(unsigned flags, CPoint point) {
  (void)flags;
  (void)point;
  return 0;
}

int KeyFuncControl::OnControlScroll(int kind, unsigned down, CPoint point) {
  (void)kind;
  (void)down;
  (void)point;
  return 1;
}

int KeyFuncControl::LabelSize(size_t index) {
  if (m_labelSizesFor != m_fontSize) {
    m_labelSizes.assign(m_items.size(), 0);
    m_labelSizesFor = m_fontSize;
  }
  if (m_labelSizes.size() != m_items.size()) m_labelSizes.resize(m_items.size(), 0);
  int& size = m_labelSizes[index];
  if (size > 0) return size;
  const KeyFuncItem& item = *m_items[index];
  TextFont font{GetFontFamily(), m_fontSize, kFontStyleRegular};
  const double room = item.rect.Width() - 4;
  while (font.pixelSize > kMinLabelSize && Canvas::MeasureText(item.text, font, TextFormat{}).logicalWidth > room) {
    --font.pixelSize;
  }
  size = font.pixelSize;
  return size;
}

void KeyFuncControl::DrawEntry(Canvas& canvas, size_t index, int state) {
  const KeyFuncItem& item = *m_items[index];
  const CRect& r = item.rect;
  if (m_image && m_sliceWidth > 0) {
    if (r.Width() <= kStretchLimit) {
      DrawImageState(canvas, r, state);
    } else {
      MRender::DrawImageFrame(canvas, m_image, r, state * m_sliceWidth, 0, m_sliceWidth, m_imageHeight,
                              kFrameMargin);
    }
  }
  if (item.icon) {
    const int x = r.left + (r.Width() - kIconSize) / 2;
    const int y = r.top + (r.Height() - kIconSize) / 2;
    canvas.DrawCanvas(item.icon->GetFrame(0), x, y, kIconSize, kIconSize, 0, 0, item.icon->GetWidth(),
                      item.icon->GetHeight());
  } else if (!item.text.empty()) {
    TextFormat format;
    format.horizontal = TextAlign::Center;
    format.vertical = TextAlign::Center;
    format.singleLine = true;
    canvas.DrawText(item.text, r, TextFont{GetFontFamily(), LabelSize(index), kFontStyleRegular}, format,
                    m_textColour);
  }
}

void KeyFuncControl::DrawControl(Canvas& dc, CRect clip) {
  (void)clip;
  DrawCached(dc, [&](Canvas& cache) {
    const int w = m_rect.Width();
    const int h = m_rect.Height();
    // Every entry in its normal state is drawn once into the base layer;
    // a repaint lays that over the background and draws again only the
    // few entries that are hovered, pressed or checked.
    const BaseKey key{m_image, m_sliceWidth, m_fontSize, m_textColour, w, h};
    if (!m_baseValid || !(key == m_baseKey) || !m_base.IsValid() || m_base.Scale() != dc.Scale()) {
      m_base = Canvas(w, h, dc.Scale());
      if (m_base.IsValid()) {
        for (size_t i = 0; i < m_items.size(); ++i) DrawEntry(m_base, i, 0);
      }
      m_baseKey = key;
      m_baseValid = true;
    }
    if (m_base.IsValid()) cache.DrawCanvas(m_base, 0, 0, w, h, 0, 0, w, h);
    const int count = static_cast<int>(m_items.size());
    for (int index : {m_hoverIndex, m_pressedIndex, m_checkedIndex}) {
      if (index < 0 || index >= count) continue;
      const int state = index == m_checkedIndex || index == m_pressedIndex ? 2 : 1;
      const CRect& r = m_items[static_cast<size_t>(index)]->rect;
      // The normal cap under it goes: the background comes back first.
      cache.CopyFrom(dc, r.left, r.top, r.Width(), r.Height(), m_rect.left + r.left, m_rect.top + r.top);
      DrawEntry(cache, static_cast<size_t>(index), state);
    }
  });
}

namespace {
// The layout files and the dialogs make this control by name.
const ControlFactory::Registration kRegistration({.name = L"KeyFuncControl",
                                                .atTopLevel = false,
                                                .inPanel = true,
                                                .takesTitle = false,
                                                .takesEnabled = false,
                                                .make = ControlFactory::MakeVisibleOnly<KeyFuncControl>});
}  // namespace

void KeyFuncControl::DescribeAccessible(platform::AccessibleDescription& out) const {
  MControl::DescribeAccessible(out);
  out.role = platform::AccessibleRole::List;
  out.choosesChildren = true;
}

void KeyFuncControl::DescribeAccessibleItem(int index, platform::AccessibleDescription& out) const {
  namespace state = platform::accessible_state;
  out.role = platform::AccessibleRole::ListItem;
  out.name = m_items[static_cast<size_t>(index)]->text;
  out.states = state::kSelectable | state::kVisible;
  if (m_enabled) out.states |= state::kEnabled;
  if (m_visible && IsParentVisible()) out.states |= state::kShowing;
  if (index == m_checkedIndex) out.states |= state::kSelected;
  out.actions = {"click"};
}

CRect KeyFuncControl::GetAccessibleItemRect(int index) const { return ItemWindowRect(*m_items[static_cast<size_t>(index)]); }

bool KeyFuncControl::DoAccessibleAction(int item, int action) {
  if (item < 0 || item >= static_cast<int>(m_items.size()) || action != 0 || !m_enabled) return false;
  // What pressing the entry with Enter does, and the release at once:
  // nothing is held down that the parent would wait for.
  m_keyboardIndex = item;
  m_pressedIndex = item;
  SendMessageW(CN_PRESS, static_cast<unsigned>(item), 0);
  if (m_visible) UpdateControl(1);
  SendMessageW(CN_CLICK, static_cast<unsigned>(item), 0);
  return true;
}
