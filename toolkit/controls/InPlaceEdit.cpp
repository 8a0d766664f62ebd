#include "toolkit/controls/InPlaceEdit.h"

#include <algorithm>

#include "platform/VirtualKeys.h"
#include "platform/Clipboard.h"

using namespace platform;

namespace {
constexpr uintptr_t kBlinkTimer = 1;
constexpr unsigned kBlinkMs = 530;
// Space between the frame and the text.
constexpr int kPadding = 3;
}  // namespace

InPlaceEdit::InPlaceEdit(Window* host) : m_host(host), m_window(std::make_unique<Window>(this)) {}

InPlaceEdit::~InPlaceEdit() {
  m_onChange = nullptr;
  m_onLimit = nullptr;
  m_onEnd = nullptr;
  m_window->SetHandler(nullptr);
  m_window->Destroy();
}

bool InPlaceEdit::Open(CRect clientRect, const std::wstring& text) {
  if (!m_host || !m_host->Exists()) return false;
  m_rect = clientRect;
  if (!m_window->Exists()) {
    WindowCreateParams params;
    params.owner = m_host;
    params.child = true;
    params.title = L"InPlaceEdit";
    params.rect = {clientRect.left, clientRect.top, clientRect.right, clientRect.bottom};
    if (!m_window->Create(params)) return false;
  } else {
    m_window->Move({clientRect.left, clientRect.top, clientRect.right, clientRect.bottom});
  }
  m_edit.SetTextAsGiven(text);
  m_original = text;
  m_scroll = 0;
  m_dragging = false;
  m_open = true;
  m_focused = false;
  m_focusWanted = true;
  m_window->Show(SW_SHOW);
  // The focus can only go to a window the server has mapped; until then the
  // wish is kept (WM_SHOWWINDOW).
  m_window->SetFocus();
  ResetBlink();
  Redraw();
  return true;
}

void InPlaceEdit::Close() {
  if (!m_open) return;
  m_open = false;
  // A focus asked for may have arrived without the editor hearing of it yet.
  const bool hadFocus = m_focused || m_focusWanted;
  m_focusWanted = false;
  m_dragging = false;
  if (m_window->HasCapture()) m_window->ReleaseCapture();
  m_window->KillTimer(kBlinkTimer);
  m_focused = false;
  m_window->Show(SW_HIDE);
  if (hadFocus && m_host && m_host->Exists()) m_host->SetFocus();
}

void InPlaceEdit::Move(CRect clientRect) {
  m_rect = clientRect;
  if (m_window->Exists()) m_window->Move({clientRect.left, clientRect.top, clientRect.right, clientRect.bottom});
  Redraw();
}

void InPlaceEdit::SetText(const std::wstring& text) {
  m_edit.SetText(text);
  KeepCaretVisible();
  Redraw();
}

void InPlaceEdit::SelectAll() {
  m_edit.SelectAll();
  KeepCaretVisible();
  Redraw();
}

void InPlaceEdit::SetFont(const TextFont& font) {
  m_font = font;
  m_offsetsText.clear();
  Redraw();
}

void InPlaceEdit::SetColors(ARGB text, ARGB back) {
  m_textColour = text;
  m_backColour = back | 0xFF000000;
  Redraw();
}

void InPlaceEdit::SetLimitText(int characters) { m_edit.SetLimit(characters); }
void InPlaceEdit::SetNumberOnly(bool on) { m_edit.SetNumberOnly(on); }

void InPlaceEdit::SetPassword(bool on, wchar_t mask) {
  m_password = on;
  m_mask = mask ? mask : L'*';
  m_offsetsText.clear();
  Redraw();
}

void InPlaceEdit::End(EndReason reason) {
  if (!m_open) return;
  if (reason == EndReason::Escape) m_edit.SetTextAsGiven(m_original);
  // Enter and Escape leave the focus with the host; a focus taken away by
  // the user (m_focused already cleared) stays where it went.
  Close();
  if (m_onEnd) m_onEnd(reason);
}

void InPlaceEdit::Inserted(const std::wstring& text) {
  if (m_edit.Insert(text)) Changed();
  if (m_edit.InsertWasCut() && m_onLimit) m_onLimit();
}

void InPlaceEdit::Changed() {
  KeepCaretVisible();
  ResetBlink();
  Redraw();
  if (m_onChange) m_onChange();
}

intptr_t InPlaceEdit::OnWindowMessage(Window& window, const Message& m) {
  switch (m.message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SHOWWINDOW:
      if (m.wParam && m_open && m_focusWanted && !m_focused) window.SetFocus();
      return 0;
    case WM_SETFOCUS:
      if (!m_open) return 0;
      m_focused = true;
      m_focusWanted = false;
      ResetBlink();
      Redraw();
      return 0;
    case WM_KILLFOCUS:
      // Only a focus the editor had can be lost.
      if (m_open && m_focused) {
        m_focused = false;
        End(EndReason::FocusLost);
      }
      return 0;
    case WM_TIMER:
      if (m.wParam == kBlinkTimer) {
        m_caretOn = !m_caretOn;
        Redraw();
      }
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (m_open) OnKey(static_cast<unsigned>(m.wParam), m.modifiers);
      return 0;
    case WM_CHAR: {
      const wchar_t c = static_cast<wchar_t>(m.wParam);
      if (!m_open || c < 0x20 || c == 0x7F) return 0;
      Inserted(std::wstring(1, c));
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!m_open) return 0;
      if (!m_focused) window.SetFocus();
      const int at = PositionAt(LowWord(m.lParam));
      if (m.message == WM_LBUTTONDBLCLK) {
        m_edit.SelectWord(at);
      } else {
        m_edit.MoveCaret(at, (m.wParam & MK_SHIFT) != 0);
        m_dragging = true;
        window.SetCapture();
      }
      ResetBlink();
      Redraw();
      return 0;
    }
    case WM_MOUSEMOVE:
      if (m_dragging && (m.wParam & MK_LBUTTON)) {
        m_edit.MoveCaret(PositionAt(LowWord(m.lParam)), true);
        KeepCaretVisible();
        Redraw();
      } else if (m.wParam & MK_LBUTTON) {
        ForwardToHost(m);
      }
      return 0;
    case WM_LBUTTONUP:
      if (m_dragging) {
        m_dragging = false;
        window.ReleaseCapture();
      } else {
        ForwardToHost(m);
      }
      return 0;
    case WM_SIZE:
      Redraw();
      return 0;
    default:
      return window.DefaultProc(m);
  }
}

void InPlaceEdit::ForwardToHost(const Message& m) {
  // The press that opened the editor was the host's: the host holds the
  // pointer, yet the server reports its moves and release here, where the
  // pointer now is.
  if (!m_host || !m_host->Exists()) return;
  const intptr_t at = MakeLParam(LowWord(m.lParam) + m_rect.left, HighWord(m.lParam) + m_rect.top);
  m_host->SendMessage(m.message, m.wParam, at);
}

void InPlaceEdit::OnKey(unsigned vk, unsigned modifiers) {
  const bool shift = (modifiers & kModifierShift) != 0;
  const bool control = (modifiers & kModifierControl) != 0;
  const int key = static_cast<int>(vk);
  bool moved = true;
  switch (key) {
    case VirtualKey::Return:
    case VirtualKey::Separator:
      End(EndReason::Enter);
      return;
    case VirtualKey::Escape:
      End(EndReason::Escape);
      return;
    case VirtualKey::Tab:
      // Tab keeps the text, as Enter does, and moves on: the host window
      // gets the key and takes the focus to its next control.
      End(EndReason::Enter);
      if (m_host && m_host->Exists()) m_host->SendMessage(WM_KEYDOWN, vk, 0);
      return;
    case VirtualKey::Left: m_edit.MoveLeft(shift, control); break;
    case VirtualKey::Right: m_edit.MoveRight(shift, control); break;
    case VirtualKey::Home: m_edit.MoveHome(shift); break;
    case VirtualKey::End: m_edit.MoveEnd(shift); break;
    case VirtualKey::Back:
      if (m_edit.Backspace(control)) Changed();
      return;
    case VirtualKey::Delete:
      if (shift && !control) {
        // Shift+Delete cuts, as in most toolkits.
        if (m_password || !m_edit.HasSelection()) return;
        SetClipboardText(m_edit.GetSelectedText());
      }
      if (m_edit.Delete(control)) Changed();
      return;
    default:
      moved = false;
      break;
  }
  if (moved) {
    KeepCaretVisible();
    ResetBlink();
    Redraw();
    return;
  }
  if (!control || shift) return;
  if (key == 'A') {
    m_edit.SelectAll();
    Redraw();
  } else if (key == 'C' || key == 'X') {
    if (m_password || !m_edit.HasSelection()) return;
    SetClipboardText(m_edit.GetSelectedText());
    if (key == 'X' && m_edit.DeleteSelection()) Changed();
  } else if (key == 'V') {
    std::wstring pasted;
    if (GetClipboardText(pasted)) Inserted(pasted);
  }
}

std::wstring InPlaceEdit::Shown() const {
  return m_password ? std::wstring(m_edit.GetText().size(), m_mask) : m_edit.GetText();
}

const std::vector<int>& InPlaceEdit::Offsets() {
  const std::wstring shown = Shown();
  if (shown == m_offsetsText && m_offsets.size() == shown.size() + 1) return m_offsets;
  m_offsetsText = shown;
  m_offsets.assign(shown.size() + 1, 0);
  TextFormat format;
  for (size_t i = 1; i <= shown.size(); ++i) {
    const TextMetrics metrics = Canvas::MeasureText(shown.substr(0, i), m_font, format);
    m_offsets[i] = static_cast<int>(metrics.logicalWidth + 0.5);
  }
  return m_offsets;
}

int InPlaceEdit::PositionAt(int x) {
  const std::vector<int>& offsets = Offsets();
  const int textX = x - kPadding + m_scroll;
  // The nearest boundary between characters.
  int best = 0;
  for (size_t i = 1; i < offsets.size(); ++i) {
    if (std::abs(offsets[i] - textX) < std::abs(offsets[static_cast<size_t>(best)] - textX)) {
      best = static_cast<int>(i);
    }
  }
  return best;
}

int InPlaceEdit::GetCaretX() {
  const std::vector<int>& offsets = Offsets();
  return kPadding + offsets[static_cast<size_t>(m_edit.GetCaret())] - m_scroll;
}

void InPlaceEdit::KeepCaretVisible() {
  const std::vector<int>& offsets = Offsets();
  const int visible = std::max(1, m_rect.Width() - 2 * kPadding);
  const int caret = offsets[static_cast<size_t>(m_edit.GetCaret())];
  if (caret - m_scroll > visible) m_scroll = caret - visible;
  if (caret < m_scroll) m_scroll = caret;
  // No empty room after the text while it is scrolled.
  m_scroll = std::max(0, std::min(m_scroll, offsets.back() - visible + 1));
  if (offsets.back() <= visible) m_scroll = 0;
}

void InPlaceEdit::ResetBlink() {
  m_caretOn = true;
  if (m_open && m_window->Exists()) m_window->SetTimer(kBlinkTimer, kBlinkMs);
}

void InPlaceEdit::Redraw() {
  if (m_window->Exists() && m_open) m_window->Invalidate(nullptr);
}

void InPlaceEdit::Paint() {
  if (!m_window->Exists()) return;
  const Rect client = m_window->GetClientRect();
  const int w = client.Width(), h = client.Height();
  if (w <= 0 || h <= 0) return;
  const double scale = m_window->GetScale();
  if (!m_canvas.IsValid() || m_canvas.Width() != w || m_canvas.Height() != h || m_canvas.Scale() != scale) {
    m_canvas = Canvas(w, h, scale);
  }
  m_canvas.Clear(m_backColour);
  const std::vector<int>& offsets = Offsets();
  const std::wstring shown = m_offsetsText;
  const TextMetrics line = Canvas::MeasureText(L"Ag", m_font, TextFormat{});
  const int lineHeight = std::max(1, static_cast<int>(line.lineHeight + 0.5));
  const int top = (h - lineHeight) / 2;
  const CRect textRect(kPadding - m_scroll, 0, kPadding - m_scroll + offsets.back() + 4 * lineHeight, h);
  TextFormat format;
  format.vertical = TextAlign::Center;
  m_canvas.PushClip(CRect(kPadding, 0, std::max(kPadding, w - kPadding), h));
  m_canvas.DrawText(shown, textRect, m_font, format, m_textColour);
  const auto [from, to] = m_edit.GetSelection();
  if (from != to) {
    // The selected run: a band, and the same text in the selection colour
    // clipped to it, so the glyphs line up exactly.
    const CRect band(kPadding - m_scroll + offsets[static_cast<size_t>(from)], top,
                     kPadding - m_scroll + offsets[static_cast<size_t>(to)], top + lineHeight);
    m_canvas.FillRect(band, m_selectionBack);
    m_canvas.PushClip(band);
    m_canvas.DrawText(shown, textRect, m_font, format, m_selectionText);
    m_canvas.PopClip();
  }
  m_canvas.PopClip();
  if (m_focused && m_caretOn) {
    const int x = std::clamp(GetCaretX(), 0, w - 1);
    m_canvas.FillRect(CRect(x, top, x + 1, top + lineHeight), m_textColour | 0xFF000000);
  }
  m_window->Present(m_canvas.Bits(), m_canvas.Stride(), m_canvas.PixelWidth(), m_canvas.PixelHeight(),
                    m_window->GetUpdateRect());
}
