#pragma once
// The base of every windowless control: a rectangle in the host window's
// client coordinates (also for controls nested in panels), flags, two owned
// child lists (area children drawn first, then the control, then the
// ordinary children in z-order), input dispatch down the tree, the drawing
// walk and redraw requests up to the parent.
//
// Adding a control to a parent is one call: AddNew<T>(args...) makes a T
// with this control as its parent, gives it the manager, runs InitControl
// and appends it (AddNewArea<T> for the area list); Adopt does the same for
// a control made elsewhere.  MDialog and PaintManager have the same calls
// for the top level.
//
// Ownership: a control owns both child lists (ControlList, unique_ptr) and
// deletes the children with itself, with RemoveAllControl and with
// RemoveControl.  Removing a control while the window is dispatching (from
// its own OnTimer or a notification handler) is safe: it leaves the tree and
// every manager record (periodic list, timers, hover, capture, focus,
// tooltip) at once and is deleted when the dispatch ends.
// Thread-safety: UI thread only.  Other threads post to the window.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/AccessibleTree.h"
#include "toolkit/core/Canvas.h"
#include "toolkit/core/ControlList.h"
#include "toolkit/core/MObject.h"
#include "toolkit/core/Types.h"

class PaintManager;

class MControl : public MObject {
 public:
  MControl(MObject* parent, unsigned id, CRect rect, int visible, int enabled, int responsive);
  ~MControl() override;
  MControl(const MControl&) = delete;
  MControl& operator=(const MControl&) = delete;

  const wchar_t* GetClassNameW() const override { return L"MiraControl"; }

  virtual void InitControl(PaintManager* manager);
  virtual int PtInRect(CPoint point);
  virtual void DrawControl(Canvas& dc, CRect clip) = 0;
  virtual int DrawSubControls(Canvas& dc, CRect clip);
  virtual int IsDraw(CPoint point);
  virtual void SetUpdate(int cacheValid, unsigned long colour);
  virtual int SetControlFocus(int focus);
  virtual void InitUI(CRect rect);
  virtual int OnMousePointChange(CPoint& point);
  virtual int OnCheckMouseResponse(unsigned flags, CPoint point);
  virtual long OnWindowMessage(unsigned msg, unsigned wParam, long lParam);
  virtual long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam);
  virtual void SetControlRect(CRect rect);
  virtual void SetControlVisible(int visible);
  virtual void SetControlWndVisible(int visible);
  virtual void SetControlEnabled(int enabled);
  virtual int OnControlTimer();
  virtual const Canvas* GetControlDropBitmap();
  virtual int OnControlMouseMove(unsigned flags, CPoint point);
  virtual int OnControlSetCursor(unsigned flags, CPoint point);
  virtual int OnControlLButtonDown(unsigned flags, CPoint point);
  virtual int OnControlLButtonUp(unsigned flags, CPoint point);
  virtual int OnControlLButtonDblClk(unsigned flags, CPoint point);
  virtual int OnControlScroll(int kind, unsigned down, CPoint point);
  virtual int OnControlRButtonDown(unsigned flags, CPoint point);
  virtual int OnControlRButtonUp(unsigned flags, CPoint point);
  virtual int OnControlRButtonDblClk(unsigned flags, CPoint point);
  virtual int OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers);
  // Keyboard focus.  The window's Tab order visits every shown, enabled
  // tab stop; a control drawn as several parts that each take the keyboard
  // (a file browser's buttons, list and name field) says how many stops it
  // is, and hears which of them has the focus.
  virtual int GetFocusStopCount() const { return m_tabStop ? 1 : 0; }
  virtual void SetFocusStop(int stop) { (void)stop; }
  virtual int GetFocusStop() const { return 0; }
  // Where the window draws the focus mark: the control, or the part of it
  // that the keyboard works on now (a key of the picture).
  virtual CRect GetFocusMarkRect() const { return m_rect; }
  // A key pressed while this control has the keyboard focus (Enter, Space,
  // arrows, Home, End); 1 when used.  Keys it leaves go to the window.
  virtual int OnFocusKey(unsigned vk, unsigned modifiers);
  virtual void OnPositionChange();
  // Asks the host window to repaint this control's rectangle (the whole
  // window when it is layered); null = the control's own rectangle.
  virtual void InvalidateRect(const RECT* rect, int erase);

  // Input entry points: points in window client coordinates.
  int OnMouseMove(unsigned flags, CPoint point);
  int OnLButtonDown(unsigned flags, CPoint point);
  int OnLButtonUp(unsigned flags, CPoint point);
  int OnLButtonDblClk(unsigned flags, CPoint point);
  int OnRButtonDown(unsigned flags, CPoint point);
  int OnRButtonUp(unsigned flags, CPoint point);
  int OnRButtonDblClk(unsigned flags, CPoint point);
  int OnScroll(int kind, unsigned down, CPoint point);
  int OnKeyDown(unsigned vk, unsigned repeat, unsigned modifiers);
  int OnKeyUp(unsigned vk, unsigned repeat, unsigned modifiers);
  int OnTimer();
  void Draw(Canvas& dc, CRect clip);

  MObject* GetParantObject() const { return m_parent; }
  void SetParent(MObject* parent) { m_parent = parent; }
  PaintManager* GetManager() const { return m_manager; }
  void SetManager(PaintManager* manager) { m_manager = manager; }
  unsigned GetControlID() const { return m_id; }

  void SetRect(CRect rect);
  void SetRect(int x, int y, int cx, int cy);
  CRect GetRect() const { return m_rect; }
  void SetVisible(int visible);
  void SetVisible(int visible, int redraw);
  int IsVisible() const { return m_visible; }
  void SetEnabled(int enabled);
  int IsEnabled() const { return m_enabled; }
  bool IsParentVisible() const;
  int IsDragDrop() const { return m_dragDrop; }
  void SetDragDrop(int on) { m_dragDrop = on; }
  int GetRresponse() const { return m_responsive; }
  void SetRresponse(int on) { m_responsive = on; }
  int IsTabStop() const { return m_tabStop; }
  void SetTabStop(int on) { m_tabStop = on; }
  int GetDblClk() const { return m_dblClk; }
  void SetDblClk(int on) { m_dblClk = on; }
  int IsPressed() const { return m_pressed; }
  int IsKeyDown() const { return m_keyDown; }
  int IsFocused() const { return m_focused; }
  void SetFocused(int on) { m_focused = on; }
  void SetHotKey(unsigned vk, unsigned modifiers) {
    m_hotKey = vk;
    m_hotKeyModifiers = modifiers;
  }
  int GetUpdate() const { return m_cacheValid; }
  int IsRunTimer() const { return m_runTimer; }
  void SetRunTimer(int on);
  // Whether a periodic tick would change anything now.  A control that runs
  // its timer wants every tick by default; one whose ticks only drive an
  // animation says whether one runs (ChildrenWantTicks for those it passes
  // ticks on to), so that the window's clock can sleep while nothing moves.
  virtual bool WantsTicks() const { return true; }
  int UseImageECM() const { return m_imageECM; }
  void SetImageECM(int on) { m_imageECM = on; }

  void UpdateControl(int flag, int force = 0);
  void UpdateControl(CRect rect, int flag, int force);
  void UpdateAControl(int a, int force = 0);
  // The control's off-screen image, made current (valid) at cx x cy.
  Canvas& UpdateMemDC(Canvas& dc, int cx, int cy);
  Canvas& UpdateAnimateDC(Canvas& dc, int cx, int cy);
  // How most controls draw: through their off-screen image.  When the
  // image is stale (or no longer the control's size and resolution) it is
  // made anew, `states` columns of the control's size side by side, each
  // column first a copy of what lies under the control in dc and then
  // painted by render(image, column, column's state).  Column `state` (0
  // when out of range) is then copied to the control's place in dc, so a
  // change of state alone only copies another column.  A control with no
  // area draws nothing.
  using CachedRender = std::function<void(Canvas& image, const CRect& column, int state)>;
  void DrawCached(Canvas& dc, int states, int state, const CachedRender& render);
  // The same with one column: render(image) paints the whole image.
  void DrawCached(Canvas& dc, const std::function<void(Canvas& image)>& render);
  Canvas* GetMemDC() { return m_cache.get(); }
  Canvas* GetAnimateDC() { return m_animationCache.get(); }
  int IsAnimationPending() const { return m_animationPending; }

  long SendMessageW(unsigned code, unsigned wParam, long lParam);
  MControl* GetControl(unsigned id);
  const ControlList& GetControls() const { return m_children; }
  const ControlList& GetAreaControls() const { return m_areaChildren; }
  // Removes a direct child (either list) and deletes it with its subtree
  // (at the end of the current dispatch when one runs); 1 when it was one.
  int RemoveControl(MControl* control);
  void RemoveAllControl();

  // Makes a T(this, args...), gives it this control's manager, runs its
  // InitControl and appends it to the ordinary children; returns it.
  template <class T, class... Args>
  T* AddNew(Args&&... args) {
    return static_cast<T*>(Adopt(std::make_unique<T>(this, std::forward<Args>(args)...), 1));
  }
  // The same for the area children.
  template <class T, class... Args>
  T* AddNewArea(Args&&... args) {
    return static_cast<T*>(Adopt(std::make_unique<T>(this, std::forward<Args>(args)...), 0));
  }
  // Takes a control made elsewhere: makes this control its parent, gives it
  // the manager, runs InitControl and appends it (kind 0 = area child,
  // anything else = ordinary child).  Returns it.
  MControl* Adopt(std::unique_ptr<MControl> control, int kind = 1);
  // Appends a control that already has its manager and was initialised
  // (kind as for Adopt).
  MControl* AddChild(std::unique_ptr<MControl> control, int kind);
  // The same for a control made with new; the list takes ownership.
  void AddChild(MControl* control, int kind) { AddChild(std::unique_ptr<MControl>(control), kind); }
  // Takes a direct child (either list) out without deleting it; null when
  // it is not one.  The caller must make the manager forget it first
  // (PaintManager::DetachSubtree) when it is not put back at once.
  std::unique_ptr<MControl> TakeChild(const MControl* control);
  // True when the control is this one or lies anywhere below it.
  bool Contains(const MControl* control) const;

  void SetTooltip(const wchar_t* text);
  void SetTooltip(const CString& text, CRect rect);
  void ClearTooltip();
  const CString& GetTooltip() const { return m_tooltip; }
  int SetCursorEx(const wchar_t* name);
  void AddMTimer();
  bool IsFocusControl() const;
  void OnFocus(int focus) { SetControlFocus(focus); }
  MControl* GetActiveChild() const { return m_activeChild; }

  const Canvas* GetDropBitmap() { return GetControlDropBitmap(); }

  // What assistive technology (a screen reader) reads and does here.  Each
  // control fills in its role, name, states and value; the default is a
  // group named by its tip.  Names are in the language the window shows.
  virtual void DescribeAccessible(platform::AccessibleDescription& out) const;
  // Parts of the control that are not controls of their own (list rows,
  // tabs, the keys of a picture), by index.
  virtual int GetAccessibleItemCount() const { return 0; }
  virtual void DescribeAccessibleItem(int index, platform::AccessibleDescription& out) const;
  // Where a part lies, in window client coordinates.
  virtual CRect GetAccessibleItemRect(int index) const;
  // Does what the user's click does: action `action` of part `item`, or of
  // the control itself when `item` is -1.  True when something was done.
  virtual bool DoAccessibleAction(int item, int action);
  virtual bool SetAccessibleValue(double value);
  // `item` -1 is the control's own text, else the text of a part (a row
  // being renamed).
  virtual bool SetAccessibleText(int item, const std::wstring& text);
  // The part that has the keyboard while the control has it (the selected
  // row, the key the arrows reached); -1 for none.
  virtual int GetAccessibleFocusItem() const { return -1; }
  // A name for a control that shows none of its own (a slider beside its
  // label, a picture button); it wins over what the control says.
  void SetAccessibleName(const std::wstring& name) { m_accessibleName = name; }
  const std::wstring& GetAccessibleName() const { return m_accessibleName; }
  // The number the control is known by to assistive technology; never
  // given to another control.
  uint64_t GetAccessibleSerial() const { return m_accessibleSerial; }
  // The states every control shares (enabled, shown, focus).
  uint32_t CommonAccessibleStates() const;

 protected:
  // Whether a child that gets this control's ticks wants them.
  bool ChildrenWantTicks() const;
  // The point a child sees: scroll bars (ids 1 and 2) get the window point.
  static CPoint PointForChild(const MControl* child, CPoint window, CPoint translated);

  MObject* m_parent = nullptr;
  PaintManager* m_manager = nullptr;
  unsigned m_id = 0;
  CRect m_rect;
  int m_visible = 1;
  int m_enabled = 1;
  int m_dragDrop = 0;
  int m_responsive = 1;
  int m_tabStop = 0;
  int m_dblClk = 0;
  int m_pressed = 0;
  int m_keyDown = 0;
  int m_focused = 0;
  unsigned m_hotKey = 0;
  unsigned m_hotKeyModifiers = 0;
  int m_cacheValid = 0;
  int m_animationPending = 0;
  int m_runTimer = 0;
  int m_imageECM = 0;
  ControlList m_areaChildren;
  ControlList m_children;
  MControl* m_activeChild = nullptr;
  std::unique_ptr<Canvas> m_cache;
  std::unique_ptr<Canvas> m_animationCache;
  CString m_tooltip;
  std::wstring m_cursor;
  uint64_t m_accessibleSerial = 0;
  std::wstring m_accessibleName;
};
