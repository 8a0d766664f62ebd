#include "toolkit/controls/CirclePalette.h"

#include <algorithm>
#include <cmath>

#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/ControlNotify.h"

CirclePalette::CirclePalette(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
  m_thumb = CRect(rect.left + 100, rect.top + 30, rect.left + 110, rect.top + 40);
}

void CirclePalette::SetControlRect(CRect rect) {
  if (rect == m_rect) return;
  MControlFont::SetControlRect(rect);
  m_thumb = CRect(rect.left + 100, rect.top + 30, rect.left + 110, rect.top + 40);
  m_thumbShowsColour = false;
  UpdateControl(1);
}

int CirclePalette::GetDistanse(CPoint point) const {
  const int cx = m_rect.left + m_rect.Width() / 2;
  const int cy = m_rect.top + m_rect.Height() / 2;
  const double dx = point.x - cx, dy = point.y - cy;
  return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

COLORREF CirclePalette::ColourAt(CPoint point) const {
  if (!m_image || m_sliceWidth <= 0 || m_imageHeight <= 0 || m_rect.IsRectEmpty()) return m_colour;
  // The picture is scaled to the control: the same place in the picture.
  const int x = std::clamp((point.x - m_rect.left) * m_sliceWidth / m_rect.Width(), 0, m_sliceWidth - 1);
  const int y = std::clamp((point.y - m_rect.top) * m_imageHeight / m_rect.Height(), 0, m_imageHeight - 1);
  return ColorRefFromArgb(m_image->GetFrame(0).GetColor(x, y));
}

namespace {

// A colour's hue and saturation as a point of the unit disc (saturation the
// distance from the centre, hue the angle), where near colours lie near.
struct HueSaturation {
  double x = 0;
  double y = 0;
};

HueSaturation HueSaturationOf(COLORREF colour) {
  const double r = GetRValue(colour) / 255.0, g = GetGValue(colour) / 255.0, b = GetBValue(colour) / 255.0;
  const double high = std::max({r, g, b}), low = std::min({r, g, b});
  if (high <= 0 || high == low) return {};
  const double saturation = (high - low) / high;
  double hue = 0;
  if (high == r) hue = (g - b) / (high - low);
  else if (high == g) hue = 2 + (b - r) / (high - low);
  else hue = 4 + (r - g) / (high - low);
  const double angle = hue * M_PI / 3;
  return {saturation * std::cos(angle), saturation * std::sin(angle)};
}

}  // namespace

void CirclePalette::ShowColour(COLORREF colour) {
  colour &= 0xFFFFFF;
  if ((m_thumbShowsColour && colour == m_colour) || !m_image || m_sliceWidth <= 0 || m_imageHeight <= 0 || m_rect.IsRectEmpty()) return;
  // The wheel's own picture says where each colour lies, whichever way it
  // was drawn: the place whose colour is nearest in hue and saturation.
  const HueSaturation wanted = HueSaturationOf(colour);
  const Canvas& picture = m_image->GetFrame(0);
  const int w = m_rect.Width(), h = m_rect.Height();
  double best = -1;
  CPoint bestPoint(m_rect.left + w / 2, m_rect.top + h / 2);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const CPoint point(m_rect.left + x, m_rect.top + y);
      if (GetDistanse(point) > kRadius) continue;
      const ARGB pixel = picture.GetColor(std::min(x * m_sliceWidth / w, m_sliceWidth - 1),
                                          std::min(y * m_imageHeight / h, m_imageHeight - 1));
      if ((pixel >> 24) < 0x80) continue;
      const HueSaturation here = HueSaturationOf(ColorRefFromArgb(pixel));
      const double distance = (here.x - wanted.x) * (here.x - wanted.x) + (here.y - wanted.y) * (here.y - wanted.y);
      if (best < 0 || distance < best) {
        best = distance;
        bestPoint = point;
      }
    }
  }
  m_colour = colour;
  m_thumbShowsColour = true;
  m_last = bestPoint;
  m_thumb = CRect(bestPoint.x - 5, bestPoint.y - 5, bestPoint.x + 5, bestPoint.y + 5);
  UpdateControl(1);
}

int CirclePalette::MoveThumbPos(CPoint point) {
  if (GetDistanse(point) > kRadius) return 0;
  m_last = point;
  const CRect thumb(point.x - 5, point.y - 5, point.x + 5, point.y + 5);
  if (thumb == m_thumb) return 0;
  m_thumb = thumb;
  m_colour = ColourAt(point);
  m_thumbShowsColour = true;
  UpdateControl(1);
  SendMessageW(CN_COLOR, 0, static_cast<long>(m_colour));
  return 0;
}

int CirclePalette::OnControlLButtonDown(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled) return 0;
  if (m_thumb.PtInRect(point)) m_state = 2;
  MoveThumbPos(point);
  return 1;
}

int CirclePalette::OnControlMouseMove(unsigned flags, CPoint point) {
  (void)flags;
  if (m_state == 2) {
    if (std::abs(point.x - m_last.x) <= 5 && std::abs(point.y - m_last.y) <= 5) return 1;
    MoveThumbPos(point);
    return 1;
  }
  m_state = m_rect.PtInRect(point) && m_thumb.PtInRect(point) ? 1 : 0;
  return m_rect.PtInRect(point) ? 1 : 0;
}

int CirclePalette::OnControlLButtonUp(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled) return 0;
  m_state = m_thumb.PtInRect(point) ? 1 : 0;
  return 1;
}

void CirclePalette::DrawControl(Canvas& dc, CRect clip) {
  (void)clip;
  DrawCached(dc, [&](Canvas& cache) {
    const int w = m_rect.Width(), h = m_rect.Height();
    if (m_image && m_sliceWidth > 0) {
      cache.DrawCanvas(m_image->GetFrame(0), 0, 0, w, h, 0, 0, m_sliceWidth, m_imageHeight);
    }
    const double x = m_thumb.left - m_rect.left, y = m_thumb.top - m_rect.top;
    for (int ring = 0; ring < 2; ++ring) {
      Path circle;
      circle.ArcTo(x + ring, y + ring, 8, 8, 0, 360);
      circle.Close();
      cache.StrokePath(circle, ring == 0 ? 0xFEFFFFFF : 0xFE808080, 1);
    }
  });
}

namespace {
// The layout files and the dialogs make this control by name.
const ControlFactory::Registration kRegistration({.name = L"CirclePalette",
                                                .atTopLevel = true,
                                                .inPanel = true,
                                                .takesTitle = false,
                                                .takesEnabled = true,
                                                .make = ControlFactory::MakePlain<CirclePalette>});
}  // namespace
