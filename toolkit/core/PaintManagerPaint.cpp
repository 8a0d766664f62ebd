// PaintManager: painting, redraw requests and invalidation.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/UiLoop.h"
#include "toolkit/core/MControl.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/PaintManager.h"

namespace {
bool Intersects(const CRect& a, const CRect& b) {
  CRect overlap;
  return overlap.IntersectRect(a, b);
}

// Copies `rows` rows of `width` pixels.  The parts a live keyboard picture
// sends are mostly strips a few pixels wide along the keys' sides, where a
// call of memcpy per row costs more than its pixels: such rows are copied
// pixel by pixel here.
void CopyRows(uint8_t* target, int targetStride, const uint8_t* source, int sourceStride, int width, int rows) {
  constexpr int kNarrow = 16;
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int y = 0; y < rows; ++y) {
    uint8_t* to = target + static_cast<size_t>(y) * targetStride;
    const uint8_t* from = source + static_cast<size_t>(y) * sourceStride;
    if (width > kNarrow) {
      std::memcpy(to, from, rowBytes);
      continue;
    }
    for (int x = 0; x < width; ++x) {
      uint32_t pixel;
      std::memcpy(&pixel, from + static_cast<size_t>(x) * 4, 4);
      std::memcpy(to + static_cast<size_t>(x) * 4, &pixel, 4);
    }
  }
}
}  // namespace

void PaintManager::FixLayeredAlpha(Canvas& canvas, CRect rect) {
  // In the canvas's physical pixels.
  const double scale = canvas.Scale();
  rect = CRect(static_cast<int>(std::floor(rect.left * scale)), static_cast<int>(std::floor(rect.top * scale)),
               static_cast<int>(std::ceil(rect.right * scale)), static_cast<int>(std::ceil(rect.bottom * scale)));
  CRect r;
  if (!r.IntersectRect(rect, CRect(0, 0, canvas.PixelWidth(), canvas.PixelHeight()))) return;
  uint8_t* bits = canvas.Bits();
  const int stride = canvas.Stride();
  for (int y = r.top; y < r.bottom; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(y) * stride);
    for (int x = r.left; x < r.right; ++x) {
      const uint32_t p = row[x];
      if ((p >> 24) == 0 && (p & 0x00FFFFFF) != 0) row[x] = p | 0xFF000000;
    }
  }
  canvas.MarkDirty();
}

Canvas PaintManager::MakeWindowImage(int width, int height, double scale) {
  // The window's own image where the server shares memory with us: the
  // picture is then held once, not once here and once for the server.
  // Cleared, as a new canvas is: a paint of part of it shows the rest.
  // The server's image has the window's physical pixels.
  int stride = 0;
  const int pixelWidth = static_cast<int>(std::ceil(width * scale));
  const int pixelHeight = static_cast<int>(std::ceil(height * scale));
  if (uint8_t* memory = m_window->ImageMemory(pixelWidth, pixelHeight, stride)) {
    Canvas canvas = Canvas::OverMemory(memory, width, height, stride, scale);
    if (canvas.IsValid()) {
      canvas.Clear(0);
      return canvas;
    }
  }
  return Canvas(width, height, scale);
}

void PaintManager::PaintBackground(Canvas& canvas, CRect client) {
  if (m_backImage) {
    if (m_backMode == BACK_MODE_IMAGE) {
      const int w = m_backImage->GetWidth();
      const int h = m_backImage->GetHeight();
      canvas.DrawCanvas(m_backImage->GetFrame(0), 0, 0, w, h, 0, 0, w, h);
    } else {
      MRender::DrawImageFrame(canvas, m_backImage.get(), client, 0, 0, m_backImage->GetWidth(),
                              m_backImage->GetHeight(), m_frameMargin);
    }
    return;
  }
  canvas.ClearRect(client, ArgbFromColorRef(m_borderColour, 254));
  CRect inside = client;
  inside.DeflateRect(1, 1);
  canvas.ClearRect(inside, ArgbFromColorRef(m_backColour, 254));
}

CRect PaintManager::ComposeImage(const CRect& dirty, const CRect& client) {
  const CRect clip = dirty;
  m_image.PushClip(clip);
  // What was painted last time must not show through a background picture
  // with transparent parts.
  m_image.ClearRect(dirty, 0);
  PaintBackground(m_image, client);
  for (MControl* area : m_areas.Walk()) area->Draw(m_image, clip);
  for (MControl* control : m_controls.Walk()) control->Draw(m_image, clip);
  // The focus mark is drawn here, over whatever control has the focus, so
  // that every control shows it alike and none draws its own.
  const CRect mark = GetFocusMarkRect();
  if (!mark.IsRectEmpty()) {
    CRect inner = mark;
    inner.DeflateRect(kFocusMarkOutset, kFocusMarkOutset);
    DrawFocusMark(m_image, inner, GetAccentColour());
  }
  m_image.PopClip();
  return mark;
}

const Canvas& PaintManager::GetPaintImage() {
  const CRect client = GetClientRect();
  if (m_imageLags && m_window && m_window->Exists() && m_image.IsValid() && m_image.Width() == client.Width() &&
      m_image.Height() == client.Height()) {
    // The server may still read the image for the last present.
    m_window->AwaitImageRead();
    ComposeImage(client, client);
    m_image.MarkDirty();
  }
  m_imageLags = false;
  return m_image;
}

int PaintManager::OnPaint(CRect update) {
  // A paint follows whatever may start an animation (a control shown, a
  // picture set running, a mode changed).
  WakeMTimer();
  if (!m_window || !m_window->Exists() || m_window->IsIconic()) return 0;
  const CRect client = GetClientRect();
  CRect dirty;
  if (!dirty.IntersectRect(update, client)) return 0;
  const int w = client.Width();
  const int h = client.Height();
  // The off-screen image is kept between paints (same size) rather than
  // made anew each time; everything in the dirty part is redrawn.  It has
  // the window's physical pixels: everything is drawn in logical
  // coordinates through the canvas's scale.
  const double scale = m_window->GetScale();
  // The image may be the one the server still reads from.
  m_window->AwaitImageRead();
  if (!m_image.IsValid() || m_image.Width() != w || m_image.Height() != h || m_image.Scale() != scale) {
    m_image = MakeWindowImage(w, h, scale);
  }
  if (!m_image.IsValid()) return 0;
  const bool layered = m_layered != 0;
  if (layered) dirty = client;
  const CRect mark = ComposeImage(dirty, client);
  if (dirty == client) m_imageLags = false;
  if (mark != m_markRect) {
    // The focused control moved or went away since the mark was placed.
    InvalidateFocusMark(m_markRect);
    m_markRect = mark;
  }
  if (layered) FixLayeredAlpha(m_image, dirty);
  m_window->Present(m_image.Bits(), m_image.Stride(), m_image.PixelWidth(), m_image.PixelHeight(),
                    {dirty.left, dirty.top, dirty.right, dirty.bottom});
  return 1;
}

void PaintManager::Invalidate() {
  if (m_window && m_window->Exists()) m_window->Invalidate(nullptr);
}

void PaintManager::InvalidateRect(CRect rect, int erase) {
  (void)erase;
  if (!m_window || !m_window->Exists()) return;
  const platform::Rect r{rect.left, rect.top, rect.right, rect.bottom};
  m_window->Invalidate(&r);
}

long PaintManager::OnControlUpdate(CRect rect, int flag, MControl* control) {
  if (!control) return 0;
  if (flag) control->SetUpdate(0, m_backColour);
  CRect dirty = rect;
  if (m_initialised) {
    // Controls drawn after this one over the rectangle are drawn again too.
    bool passed = false;
    auto walk = [&](const ControlList& list) {
      for (MControl* c : list) {
        if (passed && c->IsVisible() && Intersects(c->GetRect(), rect)) {
          c->SetUpdate(0, m_backColour);
          dirty.UnionRect(dirty, c->GetRect());
        }
        if (c == control) passed = true;
      }
    };
    walk(m_areas);
    walk(m_controls);
  }
  if (m_layered) {
    Invalidate();
    return 0;
  }
  InvalidateRect(dirty, 0);
  return 0;
}

bool PaintManager::PresentControlPixels(std::span<const CRect> parts, MControl* source, MControl* child,
                                        ControlPixelWriter* writer) {
  if (!source || !child || m_layered || !m_window || !m_window->Exists() || m_window->IsIconic() ||
      !m_window->IsVisible()) {
    return false;
  }
  const CRect client = GetClientRect();
  Canvas* cache = source->GetMemDC();
  if (!m_image.IsValid() || m_image.Width() != client.Width() || m_image.Height() != client.Height() || !cache ||
      !cache->IsValid() || !source->GetUpdate()) {
    return false;
  }
  // Pixels are copied as they are only where a logical pixel is a whole
  // number of physical ones; otherwise the window is painted as usual.
  const double scale = m_image.Scale();
  const int factor = static_cast<int>(scale);
  if (cache->Scale() != scale || factor != scale) return false;
  // Anything drawn after `child` over a part would be lost.  Only a
  // control that meets the parts' bounds is looked at part by part.
  CRect bounds;
  for (const CRect& part : parts) bounds.UnionRect(bounds, part);
  bool passed = false;
  bool covered = false;
  const auto walk = [&](const ControlList& list) {
    for (MControl* c : list) {
      if (passed && c->IsVisible() && Intersects(c->GetRect(), bounds)) {
        for (const CRect& part : parts) {
          if (Intersects(c->GetRect(), part)) covered = true;
        }
      }
      if (c == child) passed = true;
    }
  };
  walk(m_areas);
  walk(m_controls);
  // The focus mark lies over the controls too.
  const CRect mark = GetFocusMarkRect();
  for (const CRect& part : parts) {
    if (!mark.IsRectEmpty() && Intersects(mark, part)) covered = true;
  }
  if (covered || !passed) return false;
  const CRect from = source->GetRect();
  // A writer draws anywhere in the control, so all of it must be in the
  // image.
  CRect inside;
  if (writer && (!inside.IntersectRect(from, client) || inside != from)) return false;
  uint8_t* target = m_image.Bits();
  const int targetStride = m_image.Stride();
  const uint8_t* pixels = cache->Bits();
  const int stride = cache->Stride();
  m_presentParts.clear();
  m_window->AwaitImageRead();
  if (writer) {
    writer->WritePixels(target + static_cast<size_t>(from.top) * factor * targetStride +
                            static_cast<size_t>(from.left) * factor * 4,
                        targetStride);
  }
  const size_t pixelParts = writer ? std::min(parts.size(), writer->PixelParts(parts.size())) : parts.size();
  for (const CRect& part : parts.first(pixelParts)) {
    CRect r;
    if (!r.IntersectRect(part, from) || !r.IntersectRect(r, client)) continue;
    if (!writer) {
      CopyRows(target + static_cast<size_t>(r.top) * factor * targetStride + static_cast<size_t>(r.left) * factor * 4,
               targetStride,
               pixels + static_cast<size_t>(r.top - from.top) * factor * stride +
                   static_cast<size_t>(r.left - from.left) * factor * 4,
               stride, r.Width() * factor, r.Height() * factor);
    }
    m_presentParts.push_back({r.left, r.top, r.right, r.bottom});
  }
  m_presentFills.clear();
  if (writer) {
    // The fills come from the control's top-left and stay inside it.
    CRect inside;
    inside.IntersectRect(from, client);
    const platform::Rect limit{inside.left * factor, inside.top * factor, inside.right * factor,
                               inside.bottom * factor};
    for (const platform::SolidFill& fill : writer->SolidFills()) {
      const platform::Rect r{std::max(limit.left, fill.rect.left + from.left * factor),
                             std::max(limit.top, fill.rect.top + from.top * factor),
                             std::min(limit.right, fill.rect.right + from.left * factor),
                             std::min(limit.bottom, fill.rect.bottom + from.top * factor)};
      if (!r.IsEmpty()) m_presentFills.push_back({r, fill.rgb});
    }
  }
  m_image.MarkDirty();
  if (!m_presentFills.empty()) m_imageLags = true;
  if (!m_presentParts.empty() || !m_presentFills.empty()) {
    m_window->PresentParts(m_image.Bits(), targetStride, m_image.PixelWidth(), m_image.PixelHeight(),
                           m_presentParts.data(), m_presentParts.size(), m_presentFills.data(),
                           m_presentFills.size());
  }
  return true;
}
