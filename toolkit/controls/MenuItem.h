#pragma once
// One entry of a context menu (MenuWnd): a caption with an optional icon, a
// hover band (the menu's hover picture or its select colour), a separator
// form, and a checkable form the application does not use.  Every state is
// rendered once into a row of columns; a state change shows another column.
//
// A click (press and release on the item) sends (id, CN_CLICK, 0, 0) to the
// parent object, the menu; a checkable item sends (id, CN_TOGGLE, check
// before the press, 1) at the press.
// Thread-safety: UI thread only.
#include "toolkit/core/MControlFont.h"

class Image;

class MenuItem : public MControlFont {
 public:
  MenuItem(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible, int enabled);

  const wchar_t* GetClassNameW() const override { return L"MenuItem"; }

  void SetSeparator(int separator) { m_separator = separator; }
  int IsSeparator() const { return m_separator; }
  void SetCheckable(int checkable) { m_checkable = checkable; }
  int GetCheck() const { return m_check; }
  void SetTextLeft(int left) { m_textLeft = left; }
  void SetFrameWidth(int width) { m_frameWidth = width; }
  void SetSelectColor(ARGB colour) { m_selectColour = colour; }
  // Not owned: the menu keeps its pictures.
  void SetHoverImage(const Image* image) { m_hoverImage = image; }
  void SetArrowImage(const Image* image) { m_arrowImage = image; }
  // 0 normal, 1 hover, 2 pressed, 3 disabled (checkable: 2 checked, 6
  // checked and lit, 7 checked and disabled).
  int GetState() const { return m_state; }
  // The keyboard's highlight: shown as hover.
  void SetHighlight(int on);

  void DrawControl(Canvas& dc, CRect clip) override;
  void SetControlEnabled(int enabled) override;
  void SetControlRect(CRect rect) override;
  int OnControlMouseMove(unsigned flags, CPoint point) override;
  int OnControlLButtonDown(unsigned flags, CPoint point) override;
  int OnControlLButtonUp(unsigned flags, CPoint point) override;
  void DescribeAccessible(platform::AccessibleDescription& out) const override;
  // A press and release on the item, as the mouse makes them.
  bool DoAccessibleAction(int item, int action) override;

 private:
  int Columns() const { return m_separator ? 1 : m_checkable ? 6 : 4; }
  void SetState(int state, int flag);
  void Render();

  int m_state = 0;
  int m_check = 0;
  // Pressed on this item and not yet released (MControl's flag is cleared
  // before the release reaches the item).
  int m_itemPressed = 0;
  int m_checkable = 0;
  int m_separator = 0;
  int m_textLeft = 5;
  int m_frameWidth = 0;
  CString m_groupName = L"Menu Group";
  CString m_value;
  ARGB m_selectColour = 0xFFC95100;
  const Image* m_hoverImage = nullptr;
  const Image* m_arrowImage = nullptr;
  Canvas m_columns;
};
