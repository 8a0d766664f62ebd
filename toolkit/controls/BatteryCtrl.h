#pragma once
// The battery gauge: a background picture, the level picture cut to the
// level, and either the level as "NN%" or, while charging, a charging icon
// beside it.  Sends no notifications.
// Thread-safety: UI thread.
#include <memory>

#include "toolkit/core/Image.h"
#include "toolkit/core/MControlFont.h"

class BatteryCtrl : public MControlFont {
 public:
  BatteryCtrl(MObject* parent, unsigned id, CRect rect, int visible, int enabled);

  void InitControl(PaintManager* manager) override;
  void DrawControl(Canvas& dc, CRect clip) override;
  // Its ticks change nothing of its own.
  bool WantsTicks() const override { return ChildrenWantTicks(); }
  // The background from the skin folder; 0 when it cannot be loaded.
  int SetImage(const wchar_t* file, int count) override;
  using MControlFont::SetImage;
  // Both from the skin folder; a missing file leaves that picture empty.
  int SetBatteryIcon(const wchar_t* levelFile, const wchar_t* chargeFile);
  // Level in percent and the charging flag; nothing when both are unchanged.
  void SetBatteryInfo(int level, int charging);
  // The level drawn while charging.
  void SetChargingLevel(int level);
  int GetLevel() const { return m_level; }
  int IsCharging() const { return m_charging; }

 private:
  std::unique_ptr<Image> m_background;
  std::unique_ptr<Image> m_levelImage;
  std::unique_ptr<Image> m_chargeIcon;
  int m_level = 100;
  int m_chargingLevel = 0;
  int m_charging = 0;
};
