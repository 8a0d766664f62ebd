#pragma once
// The list of known keyboards: connected ones first (slice 1 of the
// picture, text in the text colour), then listed but unconnected ones
// (slice 0, grey), 38 pixels high every 50 pixels.  A listed entry shows
// in grey while its keyboard is absent; nothing but the background while
// no entry is shown.  CN_PRESS with the entry's index on a press on a shown
// entry.
// Ownership: owns its entries.  Thread-safety: UI thread; the entries are
// locked while drawn, hit-tested and changed.
#include <memory>
#include <mutex>
#include <vector>

#include "toolkit/core/MControlFont.h"

struct DeviceItem {
  CString name;
  int value1 = 0;
  int value2 = 0;
  int type = 0;
  int state = 0;  // 0 not shown, 1 connected, 2 listed but not connected
  bool listed = false;
  CRect rect;     // control coordinates, set while drawing
};

class CDeviceCtrl : public MControlFont {
 public:
  CDeviceCtrl(MObject* parent, unsigned id, CRect rect, int visible, int enabled);

  void DrawControl(Canvas& dc, CRect clip) override;
  int OnControlMouseMove(unsigned flags, CPoint point) override;
  int OnControlLButtonDown(unsigned flags, CPoint point) override;
  // Up and Down move among the shown entries; Enter or Space press the
  // entry as a click does (CN_PRESS).  The mark sits on that entry.
  int OnFocusKey(unsigned vk, unsigned modifiers) override;
  CRect GetFocusMarkRect() const override;

  // Appends an entry (state 2 when listed, else 0) without a redraw.
  void AddDevice(const CString& name, int value1, int value2, int type, bool listed);
  // The first entry of the type takes the state (a non-zero state makes it
  // the current entry); the connected count is recomputed; redraws.
  void SetDeviceState(int type, int state);
  // Listed entries back to state 2, the others to 0; the connected count
  // and the current entry stay until the next SetDeviceState.
  void ResetAllState();
  // 0 without a current entry or while none is connected.
  int GetCurDeviceType() const;
  void ClearList();
  int GetConnectedCount() const { return m_connected; }
  int GetHoverIndex() const { return m_hover; }
  int GetCurrentIndex() const { return m_current; }
  size_t GetCount() const;
  DeviceItem GetItem(size_t index) const;

  static constexpr int kRowHeight = 38;

 private:
  std::vector<std::unique_ptr<DeviceItem>> m_items;
  mutable std::recursive_mutex m_itemsLock;
  int m_connected = 0;
  int m_hover = -1;
  int m_current = -1;
  int m_pitch = 50;
};
