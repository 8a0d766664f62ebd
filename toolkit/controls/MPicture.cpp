#include "toolkit/controls/MPicture.h"

#include <filesystem>

#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/PaintManager.h"
#include "toolkit/core/SkinFolder.h"

MPicture::MPicture(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {}

int MPicture::SetImage(const wchar_t* file, int count) {
  m_ownFile = file ? SkinFolder::SkinFile(file) : std::wstring();
  m_own = file ? MRender::LoadImageFromFile(m_ownFile) : nullptr;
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
  const int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0 || !m_own || m_ownSlice <= 0 || m_ownHeight <= 0) return;
  // Drawn straight into the window's image, only where it is dirty: a
  // cached copy would double the memory of a picture that may cover the
  // whole window (the background), for a blit that costs about the same.
  CRect area;
  if (!area.IntersectRect(m_rect, clip)) return;
  const Canvas& pixels = m_own->GetFrame(0);
  const int left = m_rect.left, top = m_rect.top;
  dc.PushClip(area);
  switch (m_mode) {
    case SHOW_MODE_ALIGN: {
      const int x = m_hAlign == 0 ? 0 : m_hAlign == 2 ? w - m_ownSlice : (w - m_ownSlice) / 2;
      const int y = m_vAlign == 0 ? 0 : m_vAlign == 8 ? h - m_ownHeight : (h - m_ownHeight) / 2;
      dc.DrawCanvas(pixels, left + x, top + y, m_ownSlice, m_ownHeight, 0, 0, m_ownSlice, m_ownHeight);
      break;
    }
    case SHOW_MODE_TILE:
      for (int y = 0; y < h; y += m_ownHeight) {
        for (int x = 0; x < w; x += m_ownSlice) {
          dc.DrawCanvas(pixels, left + x, top + y, m_ownSlice, m_ownHeight, 0, 0, m_ownSlice, m_ownHeight);
        }
      }
      break;
    case SHOW_MODE_STRETCH:
      dc.DrawCanvas(pixels, left, top, w, h, 0, 0, m_ownSlice, m_ownHeight);
      break;
    case SHOW_MODE_FRAME:
      MRender::DrawImageFrame(dc, m_own.get(), m_rect, 0, 0, m_ownSlice, m_ownHeight, m_margin);
      break;
    case SHOW_MODE_FRAME_MID:
      MRender::DrawImageFrameMID(dc, m_own.get(), m_rect, 0, 0, m_ownSlice, m_ownHeight, m_left, m_top, m_right,
                                 m_bottom);
      break;
    case SHOW_MODE_CUSTOM:
      if (!m_custom.IsRectEmpty()) {
        dc.DrawCanvas(pixels, left, top, w, h, m_custom.left, m_custom.top, m_custom.Width(), m_custom.Height());
      }
      break;
  }
  dc.PopClip();
  const size_t bytes = static_cast<size_t>(m_own->GetWidth()) * static_cast<size_t>(m_own->GetHeight()) * 4;
  if (m_own->DecodesOnDemand() && bytes >= kReleaseBytes && m_manager) {
    // Counted from the last paint: a window in use keeps its pixels.
    m_manager->KillTimer(this, kReleaseTimer);
    m_manager->SetTimer(this, kReleaseTimer, kReleaseAfterMs);
  }
}

int MPicture::OnControlTimer() {
  if (m_manager) m_manager->KillTimer(this, kReleaseTimer);
  if (!m_own || !m_own->DecodesOnDemand() || !m_own->IsDecoded()) return 0;
  // The decoded pixels go with the last picture that holds them; a new
  // picture of the same file is decoded again when drawn.  Pixels whose file
  // went away are kept; a file of another size since is not this picture,
  // and nothing is drawn until the application sets another.
  std::error_code error;
  if (!std::filesystem::is_regular_file(m_ownFile, error)) return 0;
  const int width = m_own->GetWidth();
  const int height = m_own->GetHeight();
  m_own.reset();
  m_own = MRender::LoadImageFromFile(m_ownFile);
  if (m_own && (m_own->GetWidth() != width || m_own->GetHeight() != height)) m_own.reset();
  return 0;
}

namespace {
// The layout files and the dialogs make this control by name.
const ControlFactory::Registration kRegistration({.name = L"MPicture",
                                                .atTopLevel = true,
                                                .inPanel = true,
                                                .takesTitle = false,
                                                .takesEnabled = true,
                                                .make = ControlFactory::MakePlain<MPicture>});
}  // namespace
