#pragma once
// A tab strip whose items switch page controls: selecting an item shows its
// page and hides every other.  Items carry an icon strip (slices: normal,
// hover, selected, pressed), a caption, the application's id and the page.
// Drawn vertically (TAB_VERTICAL: items stacked, icon above the caption) as
// the application uses it; the horizontal type lays items side by side.
//
// Notifications to the parent, with the control's id: CN_CLICK (2) when the
// selection changes (by a click or SetSelectItem; wParam: the new index).
// Notifications of child controls pass through unchanged.
//
// Ownership: the strip does not own the pages (they belong to whoever
// created them); an item's picture belongs to the window's image registry.
// Thread-safety: UI thread only.
#include <vector>

#include "toolkit/core/MControlFont.h"

class Image;

enum TAB_TYPE { TAB_HORIZONTAL = 0, TAB_VERTICAL = 1 };

struct TabItemInfo {
  int visible = 1;
  const Image* image = nullptr;  // the icon strip; null when it could not be loaded
  int sliceWidth = 0;
  int imageHeight = 0;
  int states = 3;
  CRect rect;                    // window client coordinates, set by RefreshItems
  CString text;                  // the caption; the application may replace it directly
  int id = 0;
  CRect closeRect;               // close buttons are not used
  int closeState = 0;
  MControl* page = nullptr;      // shown while this item is selected; may be null
};

class MTabCtrl : public MControlFont {
 public:
  MTabCtrl(MObject* parent, unsigned id, CRect rect, int visible, int enabled);

  const wchar_t* GetClassNameW() const override { return L"MTabCtrl"; }

  // Appends a visible item; `image` is a skin file cut into `states`
  // slices (-1: 3); `width` (0: the slice width) is its first width.
  // Returns 1.
  int InsertItem(unsigned id, const CString& text, const CString& image, MControl* page, int states = -1,
                 int width = 0);
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  // Null for an invalid index; valid until items are added or deleted.
  TabItemInfo* GetItemInfo(int index);
  int GetItemID(int index) const;
  int GetItemVisible(int index) const;
  void SetItemVisible(int index, int visible);
  // Replaces the caption without a redraw; 0 for an invalid index.
  int SetItemText(int index, const CString& text);
  void DeleteItem(int index);
  // Returns the previous selection; nothing happens (and the current one is
  // returned) for the current, a negative or a too large index.
  int SetSelectItem(int index);
  int GetSelectItem() const { return m_selected; }
  int GetHoverItem() const { return m_hover; }

  void SetTabType(TAB_TYPE type) { m_tabType = type; }
  TAB_TYPE GetTabType() const { return m_tabType; }
  void SetTabCtrlWidth(int width) { m_stripWidth = width; }
  void SetTabCtrlHeight(int height) { m_stripHeight = height; }
  int GetCtrlWidth() const { return m_stripWidth; }
  int GetCtrlHeight() const { return m_stripHeight; }
  void SetLeftRightPading(int left, int right) {
    m_padLeft = left;
    m_padRight = right;
  }
  void SetTopBottomPading(int top, int bottom) {
    m_padTop = top;
    m_padBottom = bottom;
  }
  void SetItemWidth(int preferred, int minimum, int refresh);
  void SetItemHeight(int preferred, int minimum, int refresh);
  int GetItemWidth() const { return m_itemWidth; }
  int GetItemHeight() const { return m_itemHeight; }
  void RefreshItems();
  void EnableAnimateChangeTab(int enable) { m_animate = enable; }
  void SetUpdataRect(CRect rect) { m_updateRect = rect; }

  void DrawControl(Canvas& dc, CRect clip) override;
  void SetControlRect(CRect rect) override;
  void SetControlVisible(int visible) override;
  // A screen reader reads the items as tabs and chooses one as a click does.
  void DescribeAccessible(platform::AccessibleDescription& out) const override;
  int GetAccessibleItemCount() const override { return GetItemCount(); }
  void DescribeAccessibleItem(int index, platform::AccessibleDescription& out) const override;
  CRect GetAccessibleItemRect(int index) const override;
  bool DoAccessibleAction(int item, int action) override;
  int GetAccessibleFocusItem() const override { return m_selected; }
  int OnCheckMouseResponse(unsigned flags, CPoint point) override;
  int OnControlMouseMove(unsigned flags, CPoint point) override;
  int OnControlLButtonDown(unsigned flags, CPoint point) override;
  int OnControlLButtonUp(unsigned flags, CPoint point) override;
  int OnControlScroll(int kind, unsigned down, CPoint point) override;
  int OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) override;
  // The arrows select the previous or next shown item (Up and Down, or
  // Left and Right, whichever way the strip runs; Home and End the first
  // and last), as a click on it does.  The mark sits on the selected item.
  int OnFocusKey(unsigned vk, unsigned modifiers) override;
  CRect GetFocusMarkRect() const override;
  long OnBaseMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;

  // The tab under a window point, or -1 (the strip's empty part).
  int ItemAt(CPoint point) const;

 private:
  void ShowPages();
  CRect StripRect() const;
  void RenderColumns();

  TAB_TYPE m_tabType = TAB_HORIZONTAL;
  std::vector<TabItemInfo> m_items;
  int m_defaultItemWidth = 100;
  int m_stripHeight = 0;
  int m_stripWidth = 0;
  int m_itemWidth = 0, m_itemWidthPreferred = 0, m_itemWidthMinimum = 0;
  int m_itemHeight = 0, m_itemHeightPreferred = 0, m_itemHeightMinimum = 0;
  int m_tooltipItem = -1;
  int m_hover = -1;
  int m_selected = -1;
  int m_previous = -1;
  int m_animate = 0;
  int m_padLeft = 0, m_padRight = 0, m_padTop = 0, m_padBottom = 0;
  CRect m_updateRect;
  // Four state columns of the strip on a transparent picture: normal,
  // hover, selected, pressed.
  Canvas m_columns;
  bool m_columnsValid = false;
};
