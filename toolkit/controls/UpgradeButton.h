#pragma once
// A push button for the update pages: its picture at its own size when it
// fits the control exactly, otherwise as a frame; the title centred; and,
// with a non-zero upgrade status, a red badge with "1" at the top-right.
// Notifications as MButton.
// Thread-safety: UI thread.
#include "toolkit/controls/MButton.h"

class UpgradeButton : public MButton {
 public:
  UpgradeButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible, int enabled);

  void SetUpgradeStatus(int status);
  int GetUpgradeStatus() const { return m_upgradeStatus; }

 protected:
  void DrawState(Canvas& cache, const CRect& column, int state) override;

 private:
  int m_upgradeStatus = 0;
};

// The download button: an update button that also shows how far a
// download has come, as a bar along its bottom edge.
class DownloadButton : public UpgradeButton {
 public:
  DownloadButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible, int enabled);

  // 0 ... 100; -1 hides the bar.
  void SetDownloadProgress(int percent);
  int GetDownloadProgress() const { return m_progress; }

 protected:
  void DrawState(Canvas& cache, const CRect& column, int state) override;

 private:
  int m_progress = -1;
};
