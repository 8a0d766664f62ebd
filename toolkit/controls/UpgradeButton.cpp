#include "toolkit/controls/UpgradeButton.h"

#include <algorithm>

#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/MRender.h"

UpgradeButton::UpgradeButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible, int enabled)
    : MButton(parent, id, rect, title, visible, enabled) {
  m_frameSize = 8;
}

void UpgradeButton::SetUpgradeStatus(int status) {
  if (status == m_upgradeStatus) return;
  m_upgradeStatus = status;
  if (m_visible) UpdateControl(1);
}

void UpgradeButton::DrawState(Canvas& cache, const CRect& column, int state) {
  if (m_image && m_sliceWidth > 0) {
    if (m_sliceWidth == column.Width() && m_imageHeight == column.Height()) {
      cache.DrawCanvas(m_image->GetFrame(0), column.left, column.top, m_sliceWidth, m_imageHeight,
                       state * m_sliceWidth, 0, m_sliceWidth, m_imageHeight);
    } else {
      MRender::DrawImageFrame(cache, m_image, column, state * m_sliceWidth, 0, m_sliceWidth, m_imageHeight,
                              m_frameSize);
    }
  }
  if (!m_title.empty()) {
    CRect text = column;
    if (state == 2) text.OffsetRect(1, 1);
    TextFormat format;
    format.horizontal = TextAlign::Center;
    format.vertical = TextAlign::Center;
    cache.DrawText(m_title, text, GetDrawFont(), format, state == 3 ? 0xFF808080 : m_textColour);
  }
  if (m_upgradeStatus != 0) {
    constexpr int kBadge = 16;
    const CRect badge(column.right - kBadge, column.top, column.right, column.top + kBadge);
    Path disc;
    disc.ArcTo(badge.left, badge.top, kBadge, kBadge, 0, 360);
    disc.Close();
    cache.FillPath(disc, 0xFFFF0000);
    TextFormat format;
    format.horizontal = TextAlign::Center;
    format.vertical = TextAlign::Center;
    cache.DrawText(L"1", badge, TextFont{GetFontFamily(), 8, m_fontStyle}, format, m_textColour);
  }
}

DownloadButton::DownloadButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible,
                               int enabled)
    : UpgradeButton(parent, id, rect, title, visible, enabled) {}

void DownloadButton::SetDownloadProgress(int percent) {
  percent = percent < 0 ? -1 : std::min(percent, 100);
  if (percent == m_progress) return;
  m_progress = percent;
  if (m_visible) UpdateControl(1);
}

void DownloadButton::DrawState(Canvas& cache, const CRect& column, int state) {
  UpgradeButton::DrawState(cache, column, state);
  if (m_progress < 0) return;
  // A three-pixel bar inside the frame's bottom edge.
  const CRect track(column.left + 4, column.bottom - 6, column.right - 4, column.bottom - 3);
  cache.FillRect(track, 0x80000000);
  const int filled = track.Width() * m_progress / 100;
  cache.FillRect(CRect(track.left, track.top, track.left + filled, track.bottom), 0xFF3CC85A);
}

namespace {
// The layout files and the dialogs make these controls by name.
const ControlFactory::Registration kUpgradeButtonRegistration({.name = L"UpgradeButton",
                                                .atTopLevel = false,
                                                .inPanel = true,
                                                .takesTitle = true,
                                                .takesEnabled = true,
                                                .make = ControlFactory::MakeTitled<UpgradeButton>});
const ControlFactory::Registration kDownloadButtonRegistration({.name = L"DownloadButton",
                                                .atTopLevel = false,
                                                .inPanel = true,
                                                .takesTitle = true,
                                                .takesEnabled = true,
                                                .make = ControlFactory::MakeTitled<DownloadButton>});
}  // namespace
