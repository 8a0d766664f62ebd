#include "toolkit/controls/MText.h"

#include "toolkit/core/ControlFactory.h"


MText::MText(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible)
    : MControlFont(parent, id, rect, title, visible, 0, 1) {}

void MText::SetControlTitle(const wchar_t* title) {
  MControlFont::SetControlTitle(title);
  m_virtualHeight = 0;
}

void MText::SetMarkText(const wchar_t* mark) {
  m_mark = mark ? mark : L"";
  if (m_visible) UpdateControl(1);
}

void MText::SetMarkText(const wchar_t* mark, ARGB colour, int start) {
  m_markColour = colour;
  m_markStart = start < 0 ? 0 : start;
  SetMarkText(mark);
}

void MText::SetMarkText(const wchar_t* title, const wchar_t* mark, ARGB colour, int start) {
  SetControlTitle(title);
  SetMarkText(mark, colour, start);
}

void MText::SetTitleMarkText(const wchar_t* title, const wchar_t* mark) {
  SetControlTitle(title);
  SetMarkText(mark);
}

void MText::EnableTextBack(int on, ARGB colour) {
  m_textBack = on;
  m_backColour = colour;
  if (m_visible) UpdateControl(1);
}

void MText::EnableMultiLine(int on) {
  m_multiLine = on;
  m_virtualHeight = 0;
  if (m_visible) UpdateControl(1);
}

void MText::EnableShadow(int on) {
  m_shadow = on;
  if (m_visible) UpdateControl(1);
}

void MText::EnableVCenter(int on) {
  m_vCenter = on;
  if (m_visible) UpdateControl(1);
}

int MText::GetVirtualHeight() {
  if (m_virtualHeight == 0 && !m_title.empty()) {
    TextFormat format = GetDrawFormat();
    format.singleLine = !m_multiLine;
    format.wrap = m_multiLine != 0;
    const TextMetrics metrics = Canvas::MeasureText(m_title, GetDrawFont(), format, m_multiLine ? m_rect.Width() : -1);
    m_virtualHeight = static_cast<int>(metrics.logicalHeight + 0.999);
  }
  return m_virtualHeight;
}

void MText::DrawTextShadowed(Canvas& dc, const std::wstring& text, const CRect& rect, const TextFont& font,
                             const TextFormat& format, ARGB colour) {
  if (m_shadow) {
    CRect shadow = rect;
    shadow.OffsetRect(1, 1);
    dc.DrawText(text, shadow, font, format, m_shadowColour);
  }
  dc.DrawText(text, rect, font, format, colour);
}

void MText::DrawRuns(Canvas& dc, const CRect& rect, const TextFont& font) {
  const size_t at = m_title.find(m_mark, static_cast<size_t>(m_markStart));
  const std::wstring before = m_title.substr(0, at);
  const std::wstring after = m_title.substr(at + m_mark.size());
  TextFormat format = GetDrawFormat();
  format.horizontal = TextAlign::Near;
  // The runs are placed one after another from where the whole line would
  // start under the control's alignment.  They are measured by their
  // advance, which keeps the spaces at their ends.
  const TextFormat plain;
  const auto width = [&](const std::wstring& text) {
    return static_cast<int>(Canvas::MeasureText(text, font, plain).logicalWidth + 0.5);
  };
  const int whole = width(m_title);
  int x = rect.left;
  if (m_hAlign == 1) x = rect.left + (rect.Width() - whole) / 2;
  else if (m_hAlign == 2) x = rect.right - whole;
  const std::wstring runs[3] = {before, m_mark, after};
  const ARGB colours[3] = {m_textColour, m_markColour, m_textColour};
  for (int i = 0; i < 3; ++i) {
    if (runs[i].empty()) continue;
    DrawTextShadowed(dc, runs[i], CRect(x, rect.top, rect.right + 200, rect.bottom), font, format, colours[i]);
    x += width(runs[i]);
  }
}

void MText::DrawControl(Canvas& dc, CRect clip) {
  (void)clip;
  DrawCached(dc, [&](Canvas& cache) {
    const int w = m_rect.Width(), h = m_rect.Height();
    // A text with a background of its own covers what lies under it.
    if (m_textBack) cache.ClearRect(CRect(0, 0, w, h), m_backColour);
    CRect textRect(0, 0, w, h);
    if (m_image && m_sliceWidth > 0) {
      const int y = (h - m_imageHeight) / 2;
      DrawImageState(cache, CRect(0, y, m_sliceWidth, y + m_imageHeight), 0);
      textRect.left += m_sliceWidth + 5;
    }
    const TextFont font = GetDrawFont();
    cache.PushClip(CRect(0, 0, w, h));
    if (m_multiLine) {
      TextFormat format = GetDrawFormat();
      format.singleLine = false;
      format.wrap = true;
      format.vertical = m_vCenter ? TextAlign::Center : TextAlign::Near;
      DrawTextShadowed(cache, m_title, textRect, font, format, m_textColour);
    } else if (!m_mark.empty() && m_markStart <= static_cast<int>(m_title.size()) &&
               m_title.find(m_mark, static_cast<size_t>(m_markStart)) != std::wstring::npos) {
      DrawRuns(cache, textRect, font);
    } else {
      DrawTextShadowed(cache, m_title, textRect, font, GetDrawFormat(), m_textColour);
    }
    cache.PopClip();
  });
}

namespace {
// MText takes no enabled argument: it is never a pressed or wheel target.
MControl* MakeText(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible, int) {
  return new MText(parent, id, rect, title, visible);
}
// The layout files and the dialogs make this control by name.
const ControlFactory::Registration kRegistration({.name = L"MText",
                                                .atTopLevel = true,
                                                .inPanel = true,
                                                .takesTitle = true,
                                                .takesEnabled = false,
                                                .make = MakeText});
}  // namespace
