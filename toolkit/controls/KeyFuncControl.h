#pragma once
// The key function list: a picker drawn as a small keyboard (a row of
// media and application icons over a full key layout) from which the user
// chooses what a key should do.  Pressing an entry tells the parent
// CN_PRESS (1) with wParam = the entry's index (0xFFFFFFFF when the press
// hit no entry) and lParam 0; the parent then reads the entry with
// GetCurItemData.  An entry chosen by assistive technology is pressed and
// released at once: CN_PRESS, then CN_CLICK (2) with the same index.
// Entries are looked up by code, never by label (labels
// repeat: "Shift" is 225 and 229).
//
// The entries are data the application gives (InitItemInfo): the toolkit
// holds no catalogue of its own, so the picker and the application's rules
// (and its command-line tool) share one table of functions.  Kestrel passes
// KeyFunctionItems() (app/KeyFunctionItems.h), made from that table; icon
// entries then get their tooltip texts with SetItemDesc.  Each entry is
// drawn with a state slice of the control's image (SetImage(file, 4)):
// 0 normal, 1 hovered, 2 pressed or checked; entries up to 60 pixels wide
// stretch the slice, wider ones draw it as a nine-grid with margin 8.
// Labels use the control's font size, smaller where a label would not fit.
//
// Ownership: the control owns its entries and their icons.
// Thread-safety: UI thread only (entries, drawing, hit tests and lookups
// all happen there, so the entry list needs no lock).
#include <memory>
#include <vector>

#include "toolkit/core/Canvas.h"
#include "toolkit/core/Image.h"
#include "toolkit/core/MPanel.h"
#include "toolkit/core/Types.h"

// What the application gives for one entry.
struct KeyFuncItemInfo {
  int code = 0;
  CString text;      // label of a key entry; empty for icon entries
  CString iconFile;  // skin-relative icon, drawn at 20 x 20; empty for none
  CRect rect;        // relative to the control's top-left corner
};

// One entry as the control keeps it.
struct KeyFuncItem {
  CString text;  // label, or the tooltip of an icon entry (SetItemDesc)
  int code = 0;
  int data1 = 0;
  int data2 = 0;
  std::unique_ptr<Image> icon;
  CRect rect;
};

class KeyFuncControl : public MPanel {
 public:
  static constexpr int kIconSize = 20;
  // Entries up to this width stretch their slice; wider ones use a nine-grid.
  static constexpr int kStretchLimit = 60;
  static constexpr int kFrameMargin = 8;
  // Only media and application entries (codes above this) show a tooltip.
  static constexpr int kLastPlainCode = 231;
  // A label wider than its entry is drawn smaller, down to this size, so
  // that "Scroll Lock" fits a 36-pixel key.
  static constexpr int kMinLabelSize = 7;

  KeyFuncControl(MObject* parent, unsigned id, CRect rect, int visible);
  ~KeyFuncControl() override;

  const wchar_t* GetClassNameW() const override { return L"KeyFuncControl"; }

  void InitControl(PaintManager* manager) override;
  void DrawControl(Canvas& dc, CRect clip) override;
  void SetControlRect(CRect rect) override;
  int OnControlMouseMove(unsigned flags, CPoint point) override;
  int OnControlLButtonDown(unsigned flags, CPoint point) override;
  int OnControlLButtonUp(unsigned flags, CPoint point) override;
  int OnControlScroll(int kind, unsigned down, CPoint point) override;
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
  // The arrows move the keyboard's place to the nearest entry that way;
  // Enter or Space press that entry, as a click does.  The mark sits on it.
  int OnFocusKey(unsigned vk, unsigned modifiers) override;
  CRect GetFocusMarkRect() const override;
  // A screen reader reads the entries as a list and presses one as a click does.
  void DescribeAccessible(platform::AccessibleDescription& out) const override;
  int GetAccessibleItemCount() const override { return static_cast<int>(m_items.size()); }
  void DescribeAccessibleItem(int index, platform::AccessibleDescription& out) const override;
  CRect GetAccessibleItemRect(int index) const override;
  bool DoAccessibleAction(int item, int action) override;
  int GetAccessibleFocusItem() const override { return m_keyboardIndex; }
  int GetKeyboardIndex() const { return m_keyboardIndex; }

  // Replaces the entries by these, in this order (icons loaded from the
  // skin folder; one that does not load leaves the entry without icon).
  void InitItemInfo(const std::vector<KeyFuncItemInfo>& entries);
  void ClearItems();
  // Text of the first entry with that code; no redraw.
  void SetItemDesc(int code, const CString& text);
  // False when no entry is pressed; `reserved` is left as it is.
  bool GetCurItemData(int& reserved, int& code, int& data1, int& data2, CString& text) const;
  // Clears the pressed and checked marks, then checks the first entry with
  // exactly these values (none for code 0 or an unknown code).
  void SetItemCheckByItemData(int code, int data1, int data2);

  const std::vector<std::unique_ptr<KeyFuncItem>>& GetItems() const { return m_items; }
  int GetHoverIndex() const { return m_hoverIndex; }
  int GetPressedIndex() const { return m_pressedIndex; }
  int GetCheckedIndex() const { return m_checkedIndex; }
  int GetTooltipIndex() const { return m_tooltipIndex; }
  // The cursor the control last asked for ("hand" over an entry, "arrow").
  const std::wstring& GetRequestedCursor() const { return m_requestedCursor; }
  // An entry's rectangle in window client coordinates.
  CRect ItemWindowRect(const KeyFuncItem& item) const;

 private:
  int ItemAt(CPoint point) const;
  void RequestCursor(const wchar_t* name);
  void HideTooltip();
  // The pixel size the entry's label fits its rectangle with.
  int LabelSize(size_t index);
  void DrawEntry(Canvas& canvas, size_t index, int state);

  std::vector<std::unique_ptr<KeyFuncItem>> m_items;
  int m_tooltipIndex = -1;
  int m_hoverIndex = -1;
  // Not MControl's m_pressed (the button state): the pressed entry.
  int m_pressedIndex = -1;
  int m_checkedIndex = -1;
  // The entry the arrows have reached (-1: none yet).
  int m_keyboardIndex = -1;
  std::wstring m_requestedCursor;
  // Fitted label sizes per entry, valid for the font size they were made
  // with (0 = not yet measured).
  std::vector<int> m_labelSizes;
  int m_labelSizesFor = 0;
  // Every entry in its normal state, drawn once; made again when the
  // entries or what they are drawn with change.
  struct BaseKey {
    const Image* image = nullptr;
    int sliceWidth = 0;
    int fontSize = 0;
    ARGB textColour = 0;
    int width = 0;
    int height = 0;
    bool operator==(const BaseKey&) const = default;
  };
  Canvas m_base;
  BaseKey m_baseKey;
  bool m_baseValid = false;
};
