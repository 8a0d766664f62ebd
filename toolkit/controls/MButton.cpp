#include "toolkit/controls/MButton.h"

#include "platform/VirtualKeys.h"
#include "toolkit/core/ControlAccessibility.h"
#include "toolkit/controls/ControlDrawing.h"
#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/SkinFolder.h"

MButton::MButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
  m_hAlign = 1;
  m_tabStop = 1;
  if (!enabled) m_state = 3;
}

void MButton::SetState(int state) {
  if (state == m_state) return;
  const int before = m_state;
  m_state = state;
  OnStateChanged(before);
  UpdateControl(0);
}

int MButton::OnControlMouseMove(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled || !FollowsHover()) return 0;
  const bool inside = m_rect.PtInRect(point);
  if ((m_state == 1) != inside) ShowHandCursor(*this, inside);
  SetState(inside ? 1 : 0);
  return inside ? 1 : 0;
}

int MButton::OnControlLButtonDown(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  ShowHandCursor(*this, true);
  SetState(2);
  OnActivated();
  SendMessageW(CN_PRESS, 0, 0);
  return 1;
}

int MButton::OnControlLButtonUp(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled) return 0;
  if (m_rect.PtInRect(point)) {
    const bool wasPressed = m_state == 2;
    SetState(1);
    if (wasPressed) SendMessageW(CN_CLICK, 0, 0);
  } else {
    SetState(0);
  }
  return 1;
}

int MButton::OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) {
  if (MControl::OnControlKeyDown(vk, repeat, modifiers)) return 1;
  if (!m_enabled || !m_focused || modifiers != 0) return 0;
  if (vk != static_cast<unsigned>(VirtualKey::Space) && vk != static_cast<unsigned>(VirtualKey::Return)) return 0;
  OnActivated();
  SendMessageW(CN_PRESS, 0, 0);
  SendMessageW(CN_CLICK, 0, 0);
  return 1;
}

int MButton::OnFocusKey(unsigned vk, unsigned modifiers) {
  if (!m_enabled || modifiers != 0) return 0;
  if (vk != static_cast<unsigned>(VirtualKey::Space) && vk != static_cast<unsigned>(VirtualKey::Return)) return 0;
  OnActivated();
  SendMessageW(CN_PRESS, 0, 0);
  SendMessageW(CN_CLICK, 0, 0);
  return 1;
}

int MButton::SetControlFocus(int focus) {
  m_focused = focus;
  if (m_visible) UpdateControl(0);
  return MControl::SetControlFocus(focus);
}

void MButton::SetControlEnabled(int enabled) {
  MControl::SetControlEnabled(enabled);
  m_state = enabled ? 0 : 3;
}

int MButton::SetIconImage(const wchar_t* file, int count) {
  if (!file || count <= 0) return 0;
  std::unique_ptr<Image> icon = MRender::LoadImageFromFile(SkinFolder::SkinFile(file));
  if (!icon) return 0;
  m_icon = std::move(icon);
  m_iconCount = count;
  m_iconWidth = m_icon->GetWidth() / count;
  m_iconHeight = m_icon->GetHeight();
  if (m_visible) UpdateControl(1);
  return 1;
}

void MButton::SetFrameSize(int margin) {
  m_frameSize = margin;
  if (m_visible) UpdateControl(1);
}

void MButton::SetTextRect(CRect rect) {
  m_textRect = rect;
  if (m_visible) UpdateControl(1);
}

void MButton::DrawState(Canvas& cache, const CRect& column, int state) {
  if (m_image && m_sliceWidth > 0) {
    MRender::DrawImageFrame(cache, m_image, column, state * m_sliceWidth, 0, m_sliceWidth, m_imageHeight,
                            m_frameSize);
  }
  if (m_title.empty()) return;
  CRect text = m_textRect.IsRectEmpty() ? column : CRect(column.left + m_textRect.left, column.top + m_textRect.top,
                                                        column.left + m_textRect.right, column.top + m_textRect.bottom);
  if (state == 2) text.OffsetRect(1, 0);
  TextFormat format = GetDrawFormat();
  format.horizontal = TextAlign::Center;
  format.vertical = TextAlign::Center;
  cache.DrawText(m_title, text, GetDrawFont(), format, state == 3 ? 0xFF808080 : m_textColour);
}

void MButton::DrawIcon(Canvas& cache, const CRect& column, int state) const {
  if (!m_icon || m_iconWidth <= 0) return;
  const int slice = state < m_iconCount ? state : 0;
  const int x = column.left + (column.Width() - m_iconWidth) / 2 + 2;
  const int y = column.top + (column.Height() - m_iconHeight) / 2 - 4;
  cache.DrawCanvas(m_icon->GetFrame(0), x, y, m_iconWidth, m_iconHeight, slice * m_iconWidth, 0, m_iconWidth,
                   m_iconHeight);
}

void MButton::DrawControl(Canvas& dc, CRect clip) {
  (void)clip;
  DrawCached(dc, 4, ShownState(), [this](Canvas& cache, const CRect& column, int i) { DrawState(cache, column, i); });
}

namespace {
// The layout files and the dialogs make this control by name.
const ControlFactory::Registration kRegistration({.name = L"MButton",
                                                .atTopLevel = true,
                                                .inPanel = true,
                                                .takesTitle = true,
                                                .takesEnabled = true,
                                                .make = ControlFactory::MakeTitled<MButton>});
}  // namespace

void MButton::DescribeAccessible(platform::AccessibleDescription& out) const {
  MControl::DescribeAccessible(out);
  out.role = platform::AccessibleRole::PushButton;
  // A picture button has no title: its tip says what it does.
  out.name = m_title.empty() ? m_tooltip : m_title;
  if (!m_title.empty() && !m_tooltip.empty() && m_tooltip != m_title) out.description = m_tooltip;
  out.actions = {"click"};
}

bool MButton::DoAccessibleAction(int item, int action) {
  if (item >= 0 || action != 0) return false;
  return OnFocusKey(static_cast<unsigned>(VirtualKey::Return), 0) != 0;
}
