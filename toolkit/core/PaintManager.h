#pragma once
// One per dialog: the two top-level control lists (areas, then controls),
// painting into an off-screen image and presenting the dirty rectangle,
// mouse and key routing to the controls (hover, capture, focus, Tab),
// per-control window timers, the periodic timer list, the tooltip and the
// balloon tip, the control factory, and the window's image and font
// registries.
//
// The periodic timer's clock runs on a thread of its own, but its ticks
// reach the window's loop as one posted message at a time (a tick is not
// posted while the last one waits), and OnMTimer runs there, on the UI
// thread, ticking every registered control.  The clock sleeps while no
// registered control wants ticks (an idle window does not wake a hundred
// times a second) and starts again when one does: the manager asks after
// each paint, when a control joins the list and when a run flag turns on.
//
// Ownership: owns every top-level control and the registry records; the
// controls keep pointers into the registry, which outlives them.  A
// control that is removed leaves every record here (periodic list, control
// timers, hover, capture, focus, tooltip owner) before it is deleted; while
// a message is being dispatched the delete waits for the dispatch to end.
// Thread-safety: UI thread only (the thread that called Init), except
// PostMessageW.
#include <map>
#include <memory>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Window.h"
#include "toolkit/core/Canvas.h"
#include "toolkit/core/ControlList.h"
#include "toolkit/core/FocusChain.h"
#include "toolkit/core/ImgResInfo.h"
#include "toolkit/core/PlumeTimer.h"
#include "toolkit/core/Resources.h"
#include "toolkit/core/Types.h"

class ControlPixelWriter;
class MAirBladder;
class MControl;
class MObject;
class MShadow;
class MWindow;
class ToolTipWindow;

enum enumBackMode { BACK_MODE_IMAGE = 0, BACK_MODE_FRAME = 1 };
enum AIRBLADDER_TYPE { AIRBLADDER_LEFT = 0, AIRBLADDER_MIDDLE = 1, AIRBLADDER_RIGHT = 2 };
enum AIRBLADDER_MODE { AIRBLADDER_MODE_DEFAULT = 3 };

class PaintManager : public PlumeTimer {
 public:
  PaintManager();
  ~PaintManager() override;

  void Init(platform::Window* window, MWindow* dialog);
  bool IsInitialised() const { return m_initialised; }
  MWindow* GetMDialog() const { return m_dialog; }
  platform::Window* GetPaintWnd() const { return m_window; }
  void DestroyData();

  // A message of the host window; non-zero = handled.
  long OnWindowMessage(unsigned msg, unsigned wParam, long lParam);
  int PreTranslateMessage(const platform::Message& message);

  long OnControlUpdate(CRect rect, int flag, MControl* control);
  // Copies `parts` of `source`'s cache into the off-screen image and shows
  // them (MObject::OnControlPixels); `child` is the top-level control or
  // area on the way to `source`.  False, and nothing done, when a later
  // control covers a part, the window is layered or hidden, or the image
  // is not the window's yet.  With a `writer`, it draws the parts' pixels
  // into the image instead of the copy (and the whole of `source` must lie
  // in the window).
  bool PresentControlPixels(std::span<const CRect> parts, MControl* source, MControl* child,
                            ControlPixelWriter* writer = nullptr);
  void Invalidate();
  void InvalidateRect(CRect rect, int erase);
  // Paints now (normally on WM_PAINT): the update rectangle into the
  // off-screen image, presented to the window.
  int OnPaint(CRect update);
  // The window's image: what the window shows.  Where the server filled
  // pixels itself (a live picture's sides) the image is not written at
  // each frame; it is drawn again from the controls first, as a repaint
  // would draw it.
  const Canvas& GetPaintImage();
  // The layered-window fix-up: pixels with alpha 0 that carry a colour
  // (written without alpha) become opaque.
  static void FixLayeredAlpha(Canvas& canvas, CRect rect);
  // An image of the client size to paint into: the window's shared image
  // when there is one.
  Canvas MakeWindowImage(int width, int height, double scale);

  // Background.
  void SetBackColor(DWORD back, DWORD border);
  void SetBackMode(enumBackMode mode, int margin);
  int LoadBKImage(const CString& file);
  int LoadBKImage(unsigned resId, const CString& type);
  void SetLayeredWindow(int layered);
  int IsLayered() const;
  void EnableWndDrag(int enable) { m_windowDrag = enable; }
  void SetWindowMaxSize(int cx, int cy) { m_maxSize = {cx, cy}; }
  void SetWindowMixSize(int cx, int cy) { m_minSize = {cx, cy}; }
  void SetCaptionRect(CRect rect) { m_captionRect = rect; }

  // Controls.
  MControl* CreateControl(unsigned kind, MObject* parent, const wchar_t* className, unsigned id, CRect rect,
                          const wchar_t* title, int visible, int enabled);
  MControl* CreateArea(MObject* parent, const wchar_t* className, unsigned id, CRect rect, const wchar_t* title,
                       int visible, int enabled);
  MControl* CreateControl(MObject* parent, const wchar_t* className, unsigned id, CRect rect,
                          const wchar_t* title, int visible, int enabled);
  // Makes a T(parent, args...), gives it this manager, runs its
  // InitControl and appends it to the top-level controls; returns it.
  template <class T, class... Args>
  T* AddNew(MObject* parent, Args&&... args) {
    return static_cast<T*>(Adopt(std::make_unique<T>(parent, std::forward<Args>(args)...), 1));
  }
  template <class T, class... Args>
  T* AddNewArea(MObject* parent, Args&&... args) {
    return static_cast<T*>(Adopt(std::make_unique<T>(parent, std::forward<Args>(args)...), 0));
  }
  // Takes a control made elsewhere: gives it this manager, runs InitControl
  // and appends it (kind 0 area list, anything else control list).
  MControl* Adopt(std::unique_ptr<MControl> control, int kind = 1);
  // Appends a control that already has its manager and was initialised.
  MControl* AddControl(std::unique_ptr<MControl> control, int kind);
  // The same for a control made with new; the list takes ownership.
  void AddControl(MControl* control, int kind);
  const ControlList& GetControls() const { return m_controls; }
  const ControlList& GetAreaControls() const { return m_areas; }
  MControl* GetControl(unsigned id);
  // Removes a top-level control and deletes it with its subtree (at the
  // end of the current dispatch when one runs); 1 when it was one.
  int RemoveControl(MControl* control);
  void ClearAllControls();
  void ClearAreaControls();
  void ClearControls();
  // True when the control is in either tree of this manager.
  bool HasControl(const MControl* control) const;

  // Safe deletion.  DetachSubtree makes the manager forget a control and
  // everything below it: the periodic list, control timers, hover,
  // capture, focus and the tooltip owner.  Discard deletes a control taken
  // out of its list: at once, or when the dispatch that runs ends.
  void DetachSubtree(MControl* control);
  void Discard(std::unique_ptr<MControl> control);
  // Marks a message dispatch (nested ones count); removed controls are
  // deleted when the outermost one ends.
  class DispatchScope {
   public:
    explicit DispatchScope(PaintManager& manager);
    ~DispatchScope();
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

   private:
    PaintManager& m_manager;
  };
  bool IsDispatching() const { return m_dispatchDepth > 0; }

  // Input state.
  MControl* GetHoverControl() const { return m_hover; }
  MControl* GetFocusControl() const { return m_focus; }
  void SetFocusControl(MControl* control);
  // Gives the focus to one stop of a control (a part of a control that is
  // several stops) and shows the mark where it went.
  void SetFocusStop(MControl* control, int stop);
  // Drops one control that is going away from every record (see
  // DetachSubtree, which does this for a whole subtree).
  void ForgetControl(const MControl* control);
  // True while the focus came from the keyboard (Tab): controls mark the
  // focused one then, not after a click.
  bool IsFocusVisible() const { return m_focusVisible; }
  // Shows the mark as if the focus had come from the keyboard.
  void SetFocusVisible(bool visible);
  MControl* GetNextFocusableControl();
  MControl* GetPrevFocusableControl();
  // The window's Tab order as it is now.
  std::vector<FocusStop> GetFocusChain() const;
  // Where the focus mark is drawn now; empty while none shows.
  CRect GetFocusMarkRect() const;
  // The mark: a ring of the skin's accent colour (its selection colour)
  // around the focused control, with a dark line outside and a light line
  // inside so that it shows on dark and light pictures alike.  Its width
  // beyond the control:
  static constexpr int kFocusMarkOutset = 3;
  // Draws the mark around `rect` (the control's own rectangle).
  static void DrawFocusMark(Canvas& canvas, CRect rect, ARGB accent);
  ARGB GetAccentColour() const;
  // Shows the mark where the focus is now, wiping it where it was (the
  // focused control moved or its focused part changed).
  void RefreshFocusMark();
  // A key for the control that has the keyboard focus: only while the
  // focus came from the keyboard, so that a click followed by Enter keeps
  // doing what the window does with Enter.  1 when the control used it.
  // Where a context menu asked for with the keyboard (the menu key,
  // Shift+F10) opens: below the marked control or part, in screen
  // coordinates.  False while no mark shows (the pointer's place is meant).
  bool GetKeyboardMenuPoint(CPoint& screen) const;
  // Windows that read keys before the manager does ask this first.
  int OfferKeyToFocus(unsigned vk);

  int IsCaptured() const { return m_captured; }
  int GetDoubleClickFlag() const { return m_doubleClick; }
  void SetCapture();
  void ReleaseCapture();
  int SetCursor(const std::wstring& name);

  // Per-control window timers.
  int SetTimer(MControl* control, unsigned key, unsigned elapseMs);
  int KillTimer(MControl* control, unsigned key);
  int KillTimer(MControl* control);
  void ClearTimers();
  // The native number of a control's timer, 0 when it has none.
  unsigned GetTimerNumber(const MControl* control, unsigned key) const;

  // The periodic timer: one per window, ticking on the UI thread.
  unsigned SetMTimer(unsigned periodMs);
  void KillMTimer();
  // Starts the sleeping clock again when a registered control wants ticks.
  void WakeMTimer();
  // Whether the clock runs now (false while it sleeps or was never set).
  bool IsMTimerTicking() const { return m_periodicId != 0; }
  void AddMTimer(MControl* control);
  void DeleteMiraTimer(MControl* control);
  // One tick: OnTimer of every registered control that runs its timer and
  // is shown.
  void OnMTimer(unsigned id) override;

  // Tooltip and balloon tip.
  void SetTooltip(const wchar_t* text, CRect rect);
  void ClearTooltip();
  unsigned GetTooltipCtrlID() const { return m_tooltipOwner; }
  void SetTooltipCtrlID(unsigned id) { m_tooltipOwner = id; }
  ToolTipWindow* GetToolTipWindow() const { return m_tooltip.get(); }
  int SetAirBladderMsg(const wchar_t* text, CPoint screenPoint, AIRBLADDER_TYPE type, AIRBLADDER_MODE mode);
  void ShowAirBladder(int show, int ownerId);
  MAirBladder* GetAirBladder() const { return m_airBladder.get(); }

  // Image registry.
  ImgResInfo* AddImgResInfo(const wchar_t* file, int states);
  ImgResInfo* AddImgResInfo(unsigned resId, const CString& resType, int states, int fromApplication);
  void ClearImgResInfo();

  // Font registry: family names this window may draw with.
  bool AddTempFont(const wchar_t* family, const wchar_t* file);
  bool AddTempFont(const wchar_t* family, unsigned resId);
  bool AddGDITempFont(unsigned resId);
  // The family to draw the toolkit font with: a registered family, an
  // installed one, and the embedded font when neither exists (so text is
  // never invisible).
  std::wstring FindTempFont(const wchar_t* family);
  void ClearTempFont();

  // The window's drop shadow: made on the first call, shown when `show` is
  // set (and a compositing manager blends it).  `again` is kept for
  // callers of the window-class registration and changes nothing.
  void CreateShadow(int show, bool again);
  MShadow* GetShadow() const { return m_shadow.get(); }

  // Scroll-bar images and colours.
  unsigned GetScrollVID() const { return m_scrollVId; }
  unsigned GetScrollHID() const { return m_scrollHId; }
  void SetScrollResID(unsigned vertical, unsigned horizontal) {
    m_scrollVId = vertical;
    m_scrollHId = horizontal;
  }
  COLORREF GetDefaultEnabledColor() const { return m_disabledColour; }
  void SetDefaultEnabledColor(COLORREF colour) { m_disabledColour = colour; }

  CRect GetClientRect() const;
  CRect GetWindowRect() const;
  CSize GetClientSize() const;
  long SendMessageW(unsigned msg, unsigned wParam, long lParam);
  void PostMessageW(unsigned msg, unsigned wParam, long lParam);
  bool OnUiThread() const;
  // The number the window is known by to assistive technology.
  uint64_t GetAccessibleSerial() const { return m_accessibleSerial; }
  // The module whose resources the application-side requests read (null:
  // the application has none, and those requests fail).
  void SetApplicationModule(HINSTANCE module) { m_appModule = module; }

 private:
  struct ControlTimer {
    unsigned key = 0;
    unsigned number = 0;
    bool killed = false;
    MControl* control = nullptr;
  };

  void OnMouseMove(unsigned flags, CPoint point);
  void OnMouseLeave();
  int OnLButtonDown(unsigned flags, CPoint point);
  int OnLButtonUp(unsigned flags, CPoint point);
  int OnLButtonDblClk(unsigned flags, CPoint point);
  int OnRButtonDown(unsigned flags, CPoint point);
  int OnRButtonUp(unsigned flags, CPoint point);
  int OnRButtonDblClk(unsigned flags, CPoint point);
  int OnMouseWheel(unsigned wParam, long lParam);
  int OnKeyDown(unsigned vk);
  int OnNcActivate(int active);
  void OnTimer(unsigned number);
  void EndDispatch();
  void PaintBackground(Canvas& canvas, CRect client);
  FocusStop FocusableWalk(bool forward);
  // Tab or Shift+Tab: the focus to the next or previous tab stop; 1 when it moved.
  int MoveFocusByTab();
  void InvalidateFocusMark(CRect mark);
  static unsigned CurrentModifierCode();
  void StopNativeTimer(unsigned number);
  // Stops the periodic clock but keeps its period, for WakeMTimer.
  void SleepMTimer();
  bool AnyControlWantsTicks() const;

  platform::Window* m_window = nullptr;
  MWindow* m_dialog = nullptr;
  bool m_initialised = false;
  std::thread::id m_uiThread;
  uint64_t m_accessibleSerial = 0;

  COLORREF m_backColour = 0x130D09;
  COLORREF m_borderColour = 0xFDA810;
  std::unique_ptr<Image> m_backImage;
  enumBackMode m_backMode = BACK_MODE_IMAGE;
  int m_frameMargin = 4;
  int m_layered = 0;
  CSize m_maxSize;
  CSize m_minSize;
  CRect m_captionRect;
  Canvas m_image;
  std::vector<platform::Rect> m_presentParts;  // kept to spare an allocation a frame
  std::vector<platform::SolidFill> m_presentFills;
  bool m_imageLags = false;  // the server filled pixels the image does not hold
  // Draws the dirty part of the window into the image; the focus mark's
  // place.
  CRect ComposeImage(const CRect& dirty, const CRect& client);

  ControlList m_areas;
  ControlList m_controls;
  // Controls removed during a dispatch, deleted when it ends.
  std::vector<std::unique_ptr<MControl>> m_removed;
  int m_dispatchDepth = 0;

  MControl* m_hover = nullptr;
  MControl* m_focus = nullptr;
  int m_tracking = 0;
  int m_captured = 0;
  int m_leftPressed = 0;
  int m_rightPressed = 0;
  int m_doubleClick = 0;
  int m_windowDrag = 1;
  int m_active = 0;
  bool m_focusVisible = false;
  CRect m_markRect;  // where the mark was drawn last

  unsigned m_periodicId = 0;
  unsigned m_periodMs = 0;  // 0 once killed; the clock may sleep meanwhile
  std::vector<MControl*> m_periodic;
  std::vector<ControlTimer> m_timers;
  unsigned m_lastTimerNumber = 4096;

  std::unique_ptr<ToolTipWindow> m_tooltip;
  unsigned m_tooltipOwner = 0;
  std::unique_ptr<MAirBladder> m_airBladder;
  std::unique_ptr<MShadow> m_shadow;
  int m_airBladderOwner = 0;

  std::map<CString, std::unique_ptr<ImgResInfo>> m_fileImages;
  std::map<unsigned, std::unique_ptr<ImgResInfo>> m_appImages;
  std::map<unsigned, std::unique_ptr<ImgResInfo>> m_toolkitImages;
  std::map<CString, std::wstring> m_fonts;

  unsigned m_scrollVId = 102;
  unsigned m_scrollHId = 101;
  COLORREF m_disabledColour = 0x808080;
  HINSTANCE m_appModule = nullptr;
};
