#include "toolkit/controls/MPicture.h"

#include "toolkit/core/MRender.h"
#include "toolkit/core/SkinFolder.h"

MPicture::MPicture(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {}

int MPicture::SetImage(const wchar_t* file, int count) {
  m_own = file ? MRender::LoadImageFromFile(SkinFolder::SkinFile(file)) : nullptr;
  m_ownCount = count > 0 ? count : 1;
  m_ownSlice = m_own ? m_own->GetWidth() / m_ownCount : 0;
  m_ownHeight = m_own ? m_own->GetHeight() : 0;
  m_imagePath = m_own && file ? file : L"";
  UpdateControl(1);
  return m_own ? 1 : 0;
}

int MPicture::SetShowMode(enumShowMode mode, int margin) {
  if (mode == m_mode && margin == m_margin) return 0;
  m_mode = mode;
  m_margin = margin;
  UpdateControl(1);
  return 1;
}

void MPicture::SetShowModeMID(int left, int top, int right, int bottom) {
  m_left = left;
  m_top = top;
  m_right = right;
  m_bottom = bottom;
  UpdateControl(1);
}

void MPicture::SetCustomRect(CRect source) {
  m_custom = source;
  UpdateControl(1);
}

void MPicture::DrawControl(Canvas& dc, CRect clip) {
  (void)clip;
  const int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!GetUpdate() || !m_cache) {
    Canvas& cache = UpdateMemDC(dc, w, h);
    cache.CopyFrom(dc, 0, 0, w, h, m_rect.left, m_rect.top);
    if (m_own && m_ownSlice > 0 && m_ownHeight > 0) {
      const Canvas& pixels = m_own->GetFrame(0);
      const CRect whole(0, 0, w, h);
      cache.PushClip(whole);
      switch (m_mode) {
        case SHOW_MODE_ALIGN: {
          const int x = m_hAlign == 0 ? 0 : m_hAlign == 2 ? w - m_ownSlice : (w - m_ownSlice) / 2;
          const int y = m_vAlign == 0 ? 0 : m_vAlign == 8 ? h - m_ownHeight : (h - m_ownHeight) / 2;
          cache.DrawCanvas(pixels, x, y, m_ownSlice, m_ownHeight, 0, 0, m_ownSlice, m_ownHeight);
          break;
        }
        case SHOW_MODE_TILE:
          for (int y = 0; y < h; y += m_ownHeight) {
            for (int x = 0; x < w; x += m_ownSlice) {
              cache.DrawCanvas(pixels, x, y, m_ownSlice, m_ownHeight, 0, 0, m_ownSlice, m_ownHeight);
            }
          }
          break;
        case SHOW_MODE_STRETCH:
          cache.DrawCanvas(pixels, 0, 0, w, h, 0, 0, m_ownSlice, m_ownHeight);
          break;
        case SHOW_MODE_FRAME:
          MRender::DrawImageFrame(cache, m_own.get(), whole, 0, 0, m_ownSlice, m_ownHeight, m_margin);
          break;
        case SHOW_MODE_FRAME_MID:
          MRender::DrawImageFrameMID(cache, m_own.get(), whole, 0, 0, m_ownSlice, m_ownHeight, m_left, m_top, m_right,
                                     m_bottom);
          break;
        case SHOW_MODE_CUSTOM:
          if (!m_custom.IsRectEmpty()) {
            cache.DrawCanvas(pixels, 0, 0, w, h, m_custom.left, m_custom.top, m_custom.Width(), m_custom.Height());
          }
          break;
      }
      cache.PopClip();
    }
  }
  dc.CopyFrom(*m_cache, m_rect.left, m_rect.top, w, h, 0, 0);
}
