#pragma once
// A drop-down selector: shows the selected entry's text over a four-state
// nine-grid picture (normal, hover, pressed or open, disabled) and opens a
// drop-down (CComboBoxWnd) of at most five rows below itself, or above
// where the work area ends.  Choosing an entry there selects it.
//
// Notifications to the parent, with the control's id: CN_CLICK (2) when an
// entry is chosen in the drop-down (wParam: its index), also when it was
// already selected.
// Ownership: owns its entries and its drop-down (one at a time).
// Thread-safety: UI thread only.
#include <memory>
#include <vector>

#include "toolkit/controls/ComboItem.h"
#include "toolkit/core/MControlFont.h"

class CComboBoxWnd;

class MComboBox : public MControlFont {
 public:
  // The rows the drop-down shows at most, and their height.
  static constexpr int kDropRows = 5;
  static constexpr int kDropRowHeight = 30;

  MComboBox(MObject* parent, unsigned id, CRect rect, int visible, int enabled);
  ~MComboBox() override;

  const wchar_t* GetClassNameW() const override { return L"MComboBox"; }

  int AddItem(const CString& text, long data = 0, const CString& image = L"", ARGB colour = 0);
  // Inserts before index (-1 or empty: appends); -1 for an index below -1
  // or past the last entry, else the last entry's index.  No redraw.
  int InsertItem(int index, const CString& text, long data = 0, const CString& image = L"", ARGB colour = 0);
  int SetItemText(int index, const CString& text);
  CString GetItemText(int index) const;
  // 0 for an index below -1 or past the last entry; -1 empties the title.
  int SetCurSel(int index);
  int GetCurSel() const { return m_curSel; }
  int SelectData(long data);
  int FindData(long data) const;
  int SetItemData(int index, long data);
  long GetItemData(int index) const;
  long GetCurData() const;
  int DeleteItem(int index);
  int DelAllItems();
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  void SetBackImage(const CString& file) { m_backImage = file; }
  void SetBackImage(unsigned resId, const CString& type) {
    m_backResource = resId;
    m_backType = type;
  }
  void SetScrollResID(unsigned vertical, unsigned horizontal) {
    m_scrollV = vertical;
    m_scrollH = horizontal;
  }
  void SetShowModeMID(int left, int top, int right, int bottom) {
    m_margins = CRect(left, top, right, bottom);
  }
  // Opens the drop-down now (as a click does).
  void OpenPopup();
  int IsOpen() const { return m_open; }
  int GetState() const { return m_state; }
  CComboBoxWnd* GetPopup() const { return m_popup.get(); }
  CRect GetTextRect() const { return m_textRect; }

  void DrawControl(Canvas& dc, CRect clip) override;
  void SetControlRect(CRect rect) override;
  void SetControlEnabled(int enabled) override;
  void SetControlTitle(const wchar_t* title) override;
  int OnControlMouseMove(unsigned flags, CPoint point) override;
  int OnControlLButtonDown(unsigned flags, CPoint point) override;
  int OnControlLButtonUp(unsigned flags, CPoint point) override;
  int OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) override;
  // Enter, Space, F4 or Alt+Down open the drop-down; Up, Down, Home and
  // End choose the previous, next, first or last entry in place (the parent
  // hears CN_CLICK as from the drop-down).
  int OnFocusKey(unsigned vk, unsigned modifiers) override;
  // A screen reader reads the entries as the box's items and chooses one
  // as the drop-down does; the box's own action opens the drop-down.
  void DescribeAccessible(platform::AccessibleDescription& out) const override;
  int GetAccessibleItemCount() const override { return GetItemCount(); }
  void DescribeAccessibleItem(int index, platform::AccessibleDescription& out) const override;
  bool DoAccessibleAction(int item, int action) override;
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
  long OnBaseMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;

 private:
  void Render();

  std::vector<std::unique_ptr<ComboItem>> m_items;
  std::unique_ptr<CComboBoxWnd> m_popup;
  int m_state = 0;
  int m_curSel = -1;
  CRect m_margins{8, 8, 36, 8};
  CString m_backImage;
  unsigned m_backResource = 0;
  CString m_backType;
  unsigned m_scrollV = 0;
  unsigned m_scrollH = 0;
  int m_open = 0;
  // The left button went down on the combo: only then does its release
  // open the drop-down (a press that closed the open drop-down, or one in
  // another window, is not this control's click).
  bool m_pressedHere = false;
  CRect m_textRect;
  Canvas m_stateImages;
};
