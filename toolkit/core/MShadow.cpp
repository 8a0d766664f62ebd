#include "toolkit/core/MShadow.h"

#include <algorithm>
#include <cmath>

#include "platform/UiLoop.h"
#include "platform/UiScale.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/PaintManager.h"
#include "toolkit/core/SkinFolder.h"

using namespace platform;

MShadow::MShadow() = default;

MShadow::~MShadow() {
  if (m_window) {
    m_window->SetHandler(nullptr);
    m_window->Destroy();
  }
}

bool MShadow::Initialize(HINSTANCE instance, bool again) {
  (void)instance;
  (void)again;
  return true;
}

void MShadow::DisableShadow(int disable) {
  m_disabled = disable;
  if (disable) ShowWindow(false);
  else Update();
}

int MShadow::SetSize(int size) {
  if (size < -35 || size > 35) return 0;
  m_size = size;
  Update();
  return 1;
}

int MShadow::SetSharpness(unsigned sharpness) {
  if (sharpness > 35) return 0;
  m_sharpness = sharpness;
  Update();
  return 1;
}

int MShadow::SetDarkness(unsigned darkness) {
  if (darkness > 255) return 0;
  m_darkness = darkness;
  Update();
  return 1;
}

int MShadow::SetPosition(int x, int y) {
  if (x < -35 || x > 35 || y < -35 || y > 35) return 0;
  m_offset = CPoint(x, y);
  Update();
  return 1;
}

int MShadow::SetColor(COLORREF colour) {
  m_colour = colour & 0xFFFFFF;
  Update();
  return 1;
}

int MShadow::SetImage(const wchar_t* file) {
  std::unique_ptr<Image> image = file ? MRender::LoadImageFromFile(SkinFolder::SkinFile(file)) : nullptr;
  if (!image) return 0;
  m_image = std::move(image);
  Update();
  return 1;
}

int MShadow::SetImage(unsigned resourceId) {
  std::unique_ptr<Image> image = MRender::LoadImageFromIDResource(resourceId, L"PNG", nullptr);
  if (!image) return 0;
  m_image = std::move(image);
  Update();
  return 1;
}

int MShadow::SetShadowCorner(RECT corners) {
  if (corners.left < 0 || corners.top < 0 || corners.right < 0 || corners.bottom < 0) return 0;
  m_corners = corners;
  Update();
  return 1;
}

int MShadow::CopyShadow(const MShadow* other) {
  if (!other) return 0;
  m_size = other->m_size;
  m_sharpness = other->m_sharpness;
  m_darkness = other->m_darkness;
  m_offset = other->m_offset;
  m_colour = other->m_colour;
  m_corners = other->m_corners;
  m_image.reset();
  Update();
  return 1;
}

int MShadow::Create(PaintManager* manager) {
  if (!m_show || !manager || !manager->GetPaintWnd() || !manager->GetPaintWnd()->Exists()) return 0;
  m_manager = manager;
  m_host = manager->GetPaintWnd();
  if (!m_window) {
    m_window = std::make_unique<Window>(this);
    WindowCreateParams params;
    params.owner = m_host;
    params.title = L"ShadowWnd";
    params.popUp = true;
    params.exStyle = WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW;
    const Rect host = m_host->GetWindowRect();
    const CRect area = ShadowRect(CRect(host.left, host.top, host.right, host.bottom));
    params.rect = {area.left, area.top, std::max(area.right, area.left + 1), std::max(area.bottom, area.top + 1)};
    if (!m_window->Create(params)) {
      m_window.reset();
      return 0;
    }
  }
  Update();
  return 1;
}

bool MShadow::Usable() const {
  // Per-pixel alpha needs both a 32-bit window and something to blend it.
  return m_window && m_window->Exists() && m_window->IsLayered() && HasCompositor();
}

bool MShadow::IsWindowShown() const { return m_window && m_window->IsVisible(); }

CRect MShadow::ShadowRect(const CRect& host) const {
  if (m_image) {
    return CRect(host.left - m_corners.left, host.top - m_corners.top, host.right + m_corners.right,
                 host.bottom + m_corners.bottom);
  }
  CRect r(host.left - m_size, host.top - m_size, host.right + m_size, host.bottom + m_size);
  r.OffsetRect(m_offset.x, m_offset.y);
  return r;
}

void MShadow::ShowWindow(bool show) {
  if (!m_window || !m_window->Exists()) return;
  if (show == m_window->IsVisible()) return;
  m_window->Show(show ? SW_SHOWNA : SW_HIDE);
  if (show && m_host) m_window->PlaceBelow(*m_host);
}

void MShadow::Place() {
  if (!m_window || !m_host || !m_host->Exists()) return;
  const Rect host = m_host->GetWindowRect();
  const CRect area = ShadowRect(CRect(host.left, host.top, host.right, host.bottom));
  if (area.IsRectEmpty()) return;
  const Rect now = m_window->GetWindowRect();
  if (now.left != area.left || now.top != area.top || now.Width() != area.Width() || now.Height() != area.Height()) {
    m_window->Move({area.left, area.top, area.right, area.bottom});
  }
}

void MShadow::Update() {
  if (!m_window || !m_host || !m_host->Exists()) return;
  const bool hostShown = m_host->IsVisible() && !m_host->IsIconic() && !(m_host->GetStyle() & WS_MAXIMIZE);
  if (m_disabled || !m_show || !hostShown || !Usable() || (!m_image && m_size == 0)) {
    ShowWindow(false);
    return;
  }
  const Rect host = m_host->GetWindowRect();
  const CRect hostRect(host.left, host.top, host.right, host.bottom);
  if (m_image) RenderImage(hostRect);
  else RenderComputed(hostRect);
  Place();
  ShowWindow(true);
  m_window->Invalidate(nullptr);
}

void MShadow::RenderImage(const CRect& host) {
  const CRect area = ShadowRect(host);
  m_canvas = Canvas(area.Width(), area.Height(), GetUiScale());
  if (!m_canvas.IsValid()) return;
  const int l = m_corners.left, t = m_corners.top, r = m_corners.right, b = m_corners.bottom;
  MRender::DrawImageFrameMID(m_canvas, m_image.get(), CRect(0, 0, area.Width(), area.Height()), 0, 0,
                             m_image->GetWidth(), m_image->GetHeight(), l, t, r, b);
  // Nothing of the picture under the host.
  m_canvas.ClearRect(CRect(l, t, l + host.Width(), t + host.Height()), 0);
}

void MShadow::RenderComputed(const CRect& host) {
  const CRect area = ShadowRect(host);
  const int w = area.Width(), h = area.Height();
  m_canvas = Canvas(w, h);
  if (!m_canvas.IsValid()) return;
  // Computed in logical pixels; a soft shadow loses nothing by being
  // enlarged for a scaled screen afterwards.
  struct Enlarge {
    Canvas& canvas;
    ~Enlarge() {
      const double scale = GetUiScale();
      if (scale == 1.0 || !canvas.IsValid()) return;
      Canvas scaled(canvas.Width(), canvas.Height(), scale);
      scaled.DrawCanvas(canvas, 0, 0, canvas.Width(), canvas.Height(), 0, 0, canvas.Width(), canvas.Height());
      canvas = std::move(scaled);
    }
  } enlarge{m_canvas};
  // The host's shape in shadow coordinates (before the offset moved it).
  const CRect shape(m_size, m_size, m_size + host.Width(), m_size + host.Height());
  const int size = std::abs(m_size);
  const double solid = std::max(0, size - static_cast<int>(m_sharpness));
  const double fade = static_cast<double>(m_sharpness) + 1;
  const uint8_t red = GetRValue(m_colour), green = GetGValue(m_colour), blue = GetBValue(m_colour);
  // The host in shadow coordinates, after the offset: left clear.
  CRect under(host.left - area.left, host.top - area.top, host.right - area.left, host.bottom - area.top);
  uint8_t* bits = m_canvas.Bits();
  for (int y = 0; y < h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(y) * m_canvas.Stride());
    for (int x = 0; x < w; ++x) {
      if (under.PtInRect(CPoint(x, y))) {
        row[x] = 0;
        continue;
      }
      const int dx = x < shape.left ? shape.left - x : x >= shape.right ? x - shape.right + 1 : 0;
      const int dy = y < shape.top ? shape.top - y : y >= shape.bottom ? y - shape.bottom + 1 : 0;
      const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
      double strength = 1;
      if (d > solid) strength = std::max(0.0, 1 - (d - solid) / fade);
      const unsigned alpha = static_cast<unsigned>(std::lround(m_darkness * strength));
      // Premultiplied: each channel scaled by the alpha.
      row[x] = (alpha << 24) | ((red * alpha / 255) << 16) | ((green * alpha / 255) << 8) | (blue * alpha / 255);
    }
  }
  m_canvas.MarkDirty();
}

void MShadow::OnHostMessage(unsigned msg, unsigned wParam, long lParam) {
  (void)lParam;
  if (!m_window || m_disabled) return;
  switch (msg) {
    case WM_DESTROY:
      m_window->SetHandler(nullptr);
      m_window->Destroy();
      m_window.reset();
      break;
    case WM_MOVE:
      Place();
      break;
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXIMIZED) ShowWindow(false);
      else Update();
      break;
    case WM_SHOWWINDOW:
      if (wParam) Update();
      else ShowWindow(false);
      break;
    case WM_ACTIVATE:
    case WM_NCACTIVATE:
      if (m_host && IsWindowShown()) m_window->PlaceBelow(*m_host);
      break;
    default:
      break;
  }
}

intptr_t MShadow::OnWindowMessage(Window& window, const Message& message) {
  if (message.message == WM_PAINT) {
    if (m_canvas.IsValid()) {
      window.Present(m_canvas.Bits(), m_canvas.Stride(), m_canvas.PixelWidth(), m_canvas.PixelHeight(),
                     window.GetUpdateRect());
    }
    return 0;
  }
  return window.DefaultProc(message);
}
