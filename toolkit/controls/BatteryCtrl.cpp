#include "toolkit/controls/BatteryCtrl.h"

#include <algorithm>
#include <string>

#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/SkinFolder.h"

namespace {
std::unique_ptr<Image> LoadSkinPicture(const wchar_t* file) {
  return file ? MRender::LoadImageFromFile(SkinFolder::SkinFile(file)) : nullptr;
}
}  // namespace

BatteryCtrl::BatteryCtrl(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
  m_fontSize = 14;
  m_runTimer = 1;
}

void BatteryCtrl::InitControl(PaintManager* manager) {
  MControlFont::InitControl(manager);
  AddMTimer();
}

int BatteryCtrl::SetImage(const wchar_t* file, int count) {
  (void)count;
  std::unique_ptr<Image> background = LoadSkinPicture(file);
  if (!background) return 0;
  m_background = std::move(background);
  m_imagePath = file;
  if (m_visible) UpdateControl(1);
  return 1;
}

int BatteryCtrl::SetBatteryIcon(const wchar_t* levelFile, const wchar_t* chargeFile) {
  m_levelImage = LoadSkinPicture(levelFile);
  m_chargeIcon = LoadSkinPicture(chargeFile);
  if (m_visible) UpdateControl(1);
  return 1;
}

void BatteryCtrl::SetBatteryInfo(int level, int charging) {
  if (level == m_level && charging == m_charging) return;
  m_level = level;
  m_charging = charging;
  UpdateControl(1);
}

void BatteryCtrl::SetChargingLevel(int level) {
  m_chargingLevel = level;
  if (m_charging && m_visible) UpdateControl(1);
}

void BatteryCtrl::DrawControl(Canvas& dc, CRect clip) {
  (void)clip;
  DrawCached(dc, [&](Canvas& cache) {
    const int h = m_rect.Height();
    const int backWidth = m_background ? m_background->GetWidth() : 0;
    if (m_background) {
      cache.DrawCanvas(m_background->GetFrame(0), 0, 0, backWidth, m_background->GetHeight(), 0, 0, backWidth,
                       m_background->GetHeight());
    }
    if (m_levelImage) {
      const int percent = std::clamp(m_charging == 1 ? m_chargingLevel : m_level, 0, 100);
      const int shown = percent * m_levelImage->GetWidth() / 100;
      if (shown > 0) {
        cache.DrawCanvas(m_levelImage->GetFrame(0), 0, 0, shown, m_levelImage->GetHeight(), 0, 0, shown,
                         m_levelImage->GetHeight());
      }
    }
    if (m_charging) {
      if (m_chargeIcon) {
        const int iw = m_chargeIcon->GetWidth(), ih = m_chargeIcon->GetHeight();
        cache.DrawCanvas(m_chargeIcon->GetFrame(0), backWidth + 5, static_cast<int>((h - ih) * 0.5), iw, ih, 0, 0,
                         iw, ih);
      }
    } else if (m_level != 0) {
      m_title = std::to_wstring(m_level) + L"%";
      TextFormat format;
      format.horizontal = TextAlign::Center;
      format.vertical = TextAlign::Center;
      cache.DrawText(m_title, CRect(0, 0, backWidth, h), GetDrawFont(), format, m_textColour);
    }
  });
}

namespace {
// The layout files and the dialogs make this control by name.
const ControlFactory::Registration kRegistration({.name = L"BatteryCtrl",
                                                .atTopLevel = true,
                                                .inPanel = false,
                                                .takesTitle = false,
                                                .takesEnabled = true,
                                                .make = ControlFactory::MakePlain<BatteryCtrl>});
}  // namespace
