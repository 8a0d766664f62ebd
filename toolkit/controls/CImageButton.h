#pragma once
// A button drawn from its picture at its own size (no frame, no title
// drawn), with an optional icon and, in a balloon mode, its title shown in
// the window's balloon tip while the pointer is over it.
// Thread-safety: UI thread.
#include "toolkit/controls/MButton.h"

// Where the balloon points at the button.
enum AIRBLADDER_BUTTON_MODE { AIRBLADDER_NONE = 0, AIRBLADDER_AT_RIGHT = 1, AIRBLADDER_AT_LEFT = 2 };

class CImageButton : public MButton {
 public:
  CImageButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible, int enabled);

  void SetAlrBladderMode(int mode) { m_balloonMode = mode; }
  int GetAlrBladderMode() const { return m_balloonMode; }

 protected:
  void DrawState(Canvas& cache, const CRect& column, int state) override;
  void OnStateChanged(int before) override;

 private:
  int m_balloonMode = AIRBLADDER_NONE;
};
