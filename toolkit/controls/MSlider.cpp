#include "toolkit/controls/MSlider.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "platform/VirtualKeys.h"
#include "toolkit/core/ControlAccessibility.h"
#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/SkinFolder.h"

MSlider::MSlider(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
  m_tabStop = 1;
  PlaceThumb();
}

int MSlider::OnFocusKey(unsigned vk, unsigned modifiers) {
  if (!m_enabled || modifiers != 0) return 0;
  int value = m_progress;
  switch (static_cast<int>(vk)) {
    case VirtualKey::Left:
    case VirtualKey::Down: value = m_progress - 1; break;
    case VirtualKey::Right:
    case VirtualKey::Up: value = m_progress + 1; break;
    case VirtualKey::Home: value = m_min; break;
    case VirtualKey::End: value = m_max; break;
    default: return 0;
  }
  value = std::clamp(value, m_min, m_max);
  if (value == m_progress) return 1;
  m_progress = value;
  PlaceThumb();
  UpdateControl(1);
  ControlAccessibility::ValueChanged(this);
  SendMessageW(CN_POSITION, static_cast<unsigned>(value), 0);
  SendMessageW(CN_CLICK, 0, 0);
  return 1;
}

int MSlider::TrackWidth() const { return m_rect.Width() - m_thumbWidth; }

void MSlider::PlaceThumb() {
  const int w = TrackWidth();
  int offset = 0;
  if (m_max != m_min) offset = static_cast<int>(static_cast<long long>(w) * (m_progress - m_min) / (m_max - m_min));
  offset = std::clamp(offset, 0, std::max(0, w));
  m_thumb = CRect(m_rect.left + offset, m_rect.top, m_rect.left + offset + m_thumbWidth, m_rect.top + m_thumbHeight);
}

void MSlider::SetControlRect(CRect rect) {
  MControlFont::SetControlRect(rect);
  PlaceThumb();
}

int MSlider::SetThumbImage(const wchar_t* file) {
  std::unique_ptr<Image> image = file ? MRender::LoadImageFromFile(SkinFolder::SkinFile(file)) : nullptr;
  if (!image) return 0;
  m_thumbImage = std::move(image);
  m_thumbWidth = m_thumbImage->GetWidth() / 2;
  m_thumbHeight = m_thumbImage->GetHeight();
  PlaceThumb();
  if (m_visible) UpdateControl(1);
  return 1;
}

int MSlider::SetProgress(int value) {
  if (value > m_max) value = m_max;
  if (value < 0 || value == m_progress) return m_progress;
  m_progress = value;
  PlaceThumb();
  UpdateControl(1);
  return m_progress;
}

void MSlider::SetMinProgress(int value) {
  m_min = value;
  PlaceThumb();
  if (m_visible) UpdateControl(1);
}

void MSlider::SetMaxProgress(int value) {
  m_max = value;
  PlaceThumb();
  if (m_visible) UpdateControl(1);
}

void MSlider::SetShowText(int on) {
  m_showText = on;
  if (m_visible) UpdateControl(1);
}

void MSlider::MoveThumbPos(CPoint point) {
  const int w = TrackWidth();
  if (w <= 0) return;
  int value = m_min + static_cast<int>(static_cast<long long>(point.x - m_rect.left) * (m_max - m_min + 1) / w);
  value = std::clamp(value, m_min, m_max);
  if (value == m_progress) return;
  m_progress = value;
  PlaceThumb();
  UpdateControl(1);
  ControlAccessibility::ValueChanged(this);
  SendMessageW(CN_POSITION, static_cast<unsigned>(value), 0);
}

int MSlider::OnControlMouseMove(unsigned flags, CPoint point) {
  if (!m_enabled) return 0;
  if (m_state == 2) {
    MoveThumbPos(point);
    return 1;
  }
  if (m_pressed && (flags & 0x0001)) return 0;
  const int state = m_thumb.PtInRect(point) ? 1 : 0;
  if (state != m_state || !GetUpdate()) {
    m_state = state;
    UpdateControl(1);
  }
  return m_rect.PtInRect(point) ? 1 : 0;
}

int MSlider::OnControlLButtonDown(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled) return 0;
  if (m_thumb.PtInRect(point)) {
    m_state = 2;
    MoveThumbPos(point);
  } else {
    MoveThumbPos(point);
    if (m_thumb.PtInRect(point)) m_state = 2;
  }
  UpdateControl(1);
  return 1;
}

int MSlider::OnControlLButtonUp(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled) return 0;
  m_state = m_thumb.PtInRect(point) ? 1 : 0;
  UpdateControl(1);
  SendMessageW(CN_CLICK, 0, 0);
  return 1;
}

int MSlider::OnControlScroll(int kind, unsigned down, CPoint point) {
  (void)kind;
  (void)down;
  return m_rect.PtInRect(point) ? 1 : 0;
}

void MSlider::DrawControl(Canvas& dc, CRect clip) {
  (void)clip;
  DrawCached(dc, [&](Canvas& cache) {
    const int w = m_rect.Width(), h = m_rect.Height();
    const int offset = m_thumb.left - m_rect.left;
    if (m_image && m_imageHeight > 1) {
      const Canvas& track = m_image->GetFrame(0);
      const int half = m_imageHeight / 2;
      cache.DrawCanvas(track, 12, 15, std::max(0, w - 20), half, 0, half, m_sliceWidth, half);
      const int filled = std::min(offset, m_sliceWidth);
      if (filled > 0) cache.DrawCanvas(track, 10, 15, filled, half, 0, 0, filled, half);
    }
    if (m_thumbImage) {
      const int slice = m_state != 0 ? 1 : 0;
      cache.DrawCanvas(m_thumbImage->GetFrame(0), offset, 0, m_thumbWidth, m_thumbHeight, slice * m_thumbWidth, 0,
                       m_thumbWidth, m_thumbHeight);
    }
    if (m_showText) {
      TextFormat format;
      format.horizontal = TextAlign::Center;
      format.vertical = TextAlign::Center;
      cache.DrawText(m_title + std::to_wstring(m_progress), CRect(0, 0, w, h), GetDrawFont(), format, m_textColour);
    }
  });
}

namespace {
// The layout files and the dialogs make this control by name.
const ControlFactory::Registration kRegistration({.name = L"MSlider",
                                                .atTopLevel = true,
                                                .inPanel = true,
                                                .takesTitle = false,
                                                .takesEnabled = true,
                                                .make = ControlFactory::MakePlain<MSlider>});
}  // namespace

void MSlider::DescribeAccessible(platform::AccessibleDescription& out) const {
  MControl::DescribeAccessible(out);
  out.role = platform::AccessibleRole::Slider;
  out.name = m_title.empty() ? m_tooltip : m_title;
  out.hasValue = true;
  out.value = m_progress;
  out.minimum = m_min;
  out.maximum = m_max;
  out.step = 1;
}

bool MSlider::SetAccessibleValue(double value) {
  if (!m_enabled || value < m_min || value > m_max) return false;
  const int wanted = static_cast<int>(std::lround(value));
  if (wanted == m_progress) return true;
  m_progress = wanted;
  PlaceThumb();
  UpdateControl(1);
  ControlAccessibility::ValueChanged(this);
  SendMessageW(CN_POSITION, static_cast<unsigned>(wanted), 0);
  SendMessageW(CN_CLICK, 0, 0);
  return true;
}
