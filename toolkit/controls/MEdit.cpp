#include "toolkit/controls/MEdit.h"

#include "platform/VirtualKeys.h"
#include "toolkit/core/ControlAccessibility.h"
#include "toolkit/controls/ControlDrawing.h"
#include "toolkit/controls/InPlaceEdit.h"
#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/PaintManager.h"
#include "toolkit/core/SkinFolder.h"

MEdit::MEdit(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
  m_fontName = L"Arail";
  m_fontSize = 14;
  m_textColour = 0xFFFFFFFF;
  m_tabStop = 1;
  m_states = 4;
}

MEdit::~MEdit() = default;

void MEdit::SetState(int state) {
  if (state == m_state) return;
  m_state = state;
  if (m_visible) UpdateControl(0);
}

CRect MEdit::GetTextRect() const {
  if (!m_textRect.IsRectEmpty()) {
    CRect r = m_textRect;
    r.OffsetRect(m_rect.left, m_rect.top);
    return r;
  }
  CRect r;
  if (m_icon) {
    r = CRect(m_rect.left + 6, m_rect.top + 5, m_iconRect.left - 6, m_rect.bottom - 5);
  } else {
    const int height = m_fontSize == 10 ? 14 : m_fontSize == 12 ? 18 : m_fontSize;
    const int top = m_rect.top + (m_rect.Height() - height) / 2;
    r = CRect(m_rect.left + 8, top, m_rect.right - 8, top + height);
  }
  return r;
}

CRect MEdit::EditorRect() const {
  // The editor spans the text area's width and the frame's inside height,
  // so descenders and the caret are never cut.
  const CRect text = GetTextRect();
  return CRect(text.left, std::min(text.top, m_rect.top + m_frameMargin), text.right,
               std::max(text.bottom, m_rect.bottom - m_frameMargin));
}

void MEdit::SetControlRect(CRect rect) {
  MControlFont::SetControlRect(rect);
  if (m_icon) {
    const int top = rect.top + (rect.Height() - m_iconHeight) / 2;
    m_iconRect = CRect(rect.right - 6 - m_iconWidth, top, rect.right - 6, top + m_iconHeight);
  }
  if (m_editor && m_editor->IsOpen()) m_editor->Move(EditorRect());
}

void MEdit::SetControlEnabled(int enabled) {
  if (!enabled) HideEdit();
  MControl::SetControlEnabled(enabled);
}

void MEdit::SetControlVisible(int visible) {
  if (!visible) HideEdit();
  MControl::SetControlVisible(visible);
}

int MEdit::SetIconImage(const wchar_t* file, int count) {
  if (!file || count <= 0) return 0;
  std::unique_ptr<Image> icon = MRender::LoadImageFromFile(SkinFolder::SkinFile(file));
  if (!icon) return 0;
  m_icon = std::move(icon);
  m_iconCount = count;
  m_iconWidth = m_icon->GetWidth() / count;
  m_iconHeight = m_icon->GetHeight();
  SetControlRect(m_rect);
  if (m_visible) UpdateControl(1);
  return 1;
}

void MEdit::SetTextRect(CRect rect) {
  m_textRect = rect;
  if (m_visible) UpdateControl(1);
}

CString MEdit::GetEditText() const {
  if (m_editor && m_editor->IsOpen()) return m_editor->GetText();
  return m_title;
}

void MEdit::SetEditText(const wchar_t* text) {
  const CString value = text ? text : L"";
  if (value != m_title) m_title = value;
  if (m_editor && m_editor->IsOpen()) m_editor->SetText(m_title);
}

void MEdit::SetTipInfo(const wchar_t* tip) {
  m_tip = tip ? tip : L"";
  if (m_visible) UpdateControl(1);
}

void MEdit::SetNumberOnly(int on) {
  m_numberOnly = on;
  ApplyEditorSettings();
}

void MEdit::EnablePassWord(int on) {
  m_password = on;
  ApplyEditorSettings();
  if (m_visible) UpdateControl(1);
}

void MEdit::SetPassWordChar(wchar_t mask) {
  m_mask = mask ? mask : L'*';
  ApplyEditorSettings();
  if (m_visible) UpdateControl(1);
}

void MEdit::SetLimitText(int characters) {
  m_limit = characters;
  ApplyEditorSettings();
}

void MEdit::SetEditBKColor(COLORREF colour) {
  m_editBack = colour;
  ApplyEditorSettings();
}

void MEdit::ApplyEditorSettings() {
  if (!m_editor) return;
  m_editor->SetLimitText(m_limit);
  m_editor->SetNumberOnly(m_numberOnly != 0);
  m_editor->SetPassword(m_password != 0, m_mask);
  m_editor->SetFont(GetDrawFont());
  m_editor->SetColors(m_textColour, ArgbFromColorRef(m_editBack));
}

void MEdit::ShowEdit() {
  if (m_readOnly || !m_enabled || !m_manager) return;
  if (m_editor && m_editor->IsOpen()) return;
  platform::Window* host = m_manager->GetPaintWnd();
  if (!host) return;
  if (!m_editor) {
    m_editor = std::make_unique<InPlaceEdit>(host);
    m_editor->SetOnChange([this] {
      if (m_charMessage) SendMessageW(CN_EDITCHANGE, 0, 0);
    });
    // Enter, Escape or the focus going elsewhere: the editor has closed
    // itself; the box takes the text and reports the end.
    m_editor->SetOnEnd([this](InPlaceEdit::EndReason reason) {
      m_endedWithEnter = reason == InPlaceEdit::EndReason::Enter;
      HideEdit();
    });
  }
  ApplyEditorSettings();
  if (!m_editor->Open(EditorRect(), m_title)) return;
  m_editing = 1;
  m_focused = 1;
  SetState(2);
  SendMessageW(CN_EDITSHOW, 0, 0);
}

void MEdit::HideEdit() {
  if (!m_editor || !m_editing) return;
  m_editing = 0;
  m_focused = 0;
  m_editor->Close();
  const CString text = m_editor->GetText();
  if (text != m_title) {
    m_title = text;
    if (m_visible) UpdateControl(1);
  }
  SetState(0);
  const bool enter = m_endedWithEnter;
  m_endedWithEnter = false;
  SendMessageW(CN_EDITEND, enter ? 1 : 0, 0);
}

int MEdit::OnControlMouseMove(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled) return 0;
  const bool inside = m_rect.PtInRect(point);
  if (!m_editing) SetState(inside ? 1 : 0);
  const int icon = m_icon && m_iconRect.PtInRect(point) ? 1 : 0;
  if (icon != m_iconState && m_iconState != 2) {
    m_iconState = icon;
    if (m_visible) UpdateControl(0);
  }
  if (m_icon) ShowHandCursor(*this, icon != 0);
  return inside ? 1 : 0;
}

int MEdit::OnControlLButtonDown(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  if (m_icon && m_iconRect.PtInRect(point)) {
    m_iconState = 2;
    HideEdit();
    if (m_visible) UpdateControl(0);
    SendMessageW(CN_PARTPRESS, 0, 0);
    return 1;
  }
  SetState(2);
  ShowEdit();
  SendMessageW(CN_PRESS, 0, 0);
  return 1;
}

int MEdit::OnControlLButtonUp(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled) return 0;
  if (m_rect.PtInRect(point)) {
    if (m_icon && m_iconRect.PtInRect(point) && m_iconState == 2) {
      m_iconState = 1;
      HideEdit();
      if (m_visible) UpdateControl(0);
      SendMessageW(CN_ICONCLICK, 0, 0);
      return 1;
    }
    const bool wasPressed = m_state == 2;
    // While the editor is open the frame keeps its editing look.
    SetState(m_editing ? 2 : 1);
    if (wasPressed) SendMessageW(CN_CLICK, 0, 0);
  } else {
    if (!m_editing) SetState(0);
    m_iconState = 0;
    if (m_visible) UpdateControl(0);
  }
  return 1;
}

int MEdit::OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) {
  if (MControl::OnControlKeyDown(vk, repeat, modifiers)) return 1;
  if (vk != static_cast<unsigned>(VirtualKey::Space) || modifiers != 0 || !IsFocusControl()) return 0;
  SendMessageW(CN_PRESS, 0, 0);
  SendMessageW(CN_CLICK, 0, 0);
  return 1;
}

int MEdit::SetControlFocus(int focus) {
  if (m_enabled) {
    if (focus) {
      ShowEdit();
      SetState(2);
    } else {
      HideEdit();
      SetState(0);
    }
  }
  return MControl::SetControlFocus(focus);
}

void MEdit::DrawControl(Canvas& dc, CRect clip) {
  (void)clip;
  const CRect text = GetTextRect();
  const CRect textInControl(text.left - m_rect.left, text.top - m_rect.top, text.right - m_rect.left,
                            text.bottom - m_rect.top);
  DrawCached(dc, 3, m_state, [&](Canvas& cache, const CRect& column, int i) {
    if (m_image && m_sliceWidth > 0) {
      MRender::DrawImageFrame(cache, m_image, column, i * m_sliceWidth, 0, m_sliceWidth, m_imageHeight,
                              m_frameMargin);
    }
    CRect area = textInControl;
    area.OffsetRect(column.left, 0);
    TextFormat format;
    format.vertical = TextAlign::Center;
    format.ellipsis = false;
    cache.PushClip(area);
    if (!m_title.empty()) {
      const CString shown = m_password ? CString(m_title.size(), m_mask) : m_title;
      cache.DrawText(shown, area, GetDrawFont(), format, m_textColour);
    } else if (!m_tip.empty()) {
      cache.DrawText(m_tip, area, GetDrawFont(), format, 0xFF808080);
    }
    cache.PopClip();
  });
  if (m_icon && m_iconWidth > 0) {
    const int slice = m_iconState < m_iconCount ? m_iconState : 0;
    dc.DrawCanvas(m_icon->GetFrame(0), m_iconRect.left, m_iconRect.top, m_iconWidth, m_iconHeight, slice * m_iconWidth,
                  0, m_iconWidth, m_iconHeight);
  }
}

namespace {
// The layout files and the dialogs make this control by name.
const ControlFactory::Registration kRegistration({.name = L"MEdit",
                                                .atTopLevel = true,
                                                .inPanel = true,
                                                .takesTitle = true,
                                                .takesEnabled = true,
                                                .make = ControlFactory::MakeTitled<MEdit>});
}  // namespace

void MEdit::DescribeAccessible(platform::AccessibleDescription& out) const {
  MControl::DescribeAccessible(out);
  out.role = platform::AccessibleRole::Entry;
  // The tip is what the field asks for; a name beside the field is read
  // from its label.
  out.name = m_tip.empty() ? m_tooltip : m_tip;
  out.hasText = true;
  const bool editing = m_editor && m_editor->IsOpen();
  out.text = m_password ? std::wstring() : (editing ? std::wstring(m_editor->GetText()) : std::wstring(m_title));
  if (!m_readOnly) out.states |= platform::accessible_state::kEditable | platform::accessible_state::kFocusable;
  if (editing) out.states |= platform::accessible_state::kFocused;
}

bool MEdit::SetAccessibleText(int item, const std::wstring& text) {
  if (item >= 0 || m_readOnly || !m_enabled) return false;
  std::wstring value = text.substr(0, m_limit > 0 ? static_cast<size_t>(m_limit) : text.size());
  if (m_numberOnly && value.find_first_not_of(L"0123456789") != std::wstring::npos) return false;
  if (m_editor && m_editor->IsOpen()) {
    m_editor->SetText(value.c_str());
    m_endedWithEnter = true;
    HideEdit();
    return true;
  }
  m_title = value;
  if (m_visible) UpdateControl(1);
  if (m_charMessage) SendMessageW(CN_EDITCHANGE, 0, 0);
  ControlAccessibility::NameChanged(this);
  SendMessageW(CN_EDITEND, 1, 0);
  return true;
}
