#pragma once
// One native top-level window of the toolkit.  The window hands every
// message to its handler (which must outlive it, or be replaced first); it
// owns the native window and destroys it with itself.  All operations belong to the UI thread except PostMessage and
// Invalidate, which any thread may call while the Window object lives.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageTarget.h"
#include "platform/WindowMessages.h"

namespace platform {

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
};

struct Point {
  int x = 0;
  int y = 0;
};

// A rectangle the server fills in one opaque colour (0xRRGGBB), in the
// window's physical pixels.
struct SolidFill {
  Rect rect;
  uint32_t rgb = 0;
};

class Window;

class WindowHandler {
 public:
  virtual ~WindowHandler() = default;
  // Every message of the window; answer window.DefaultProc(message) for the
  // default handling (WM_CLOSE destroys the window).  The handler may
  // destroy the window (and delete the Window) from here.
  virtual intptr_t OnWindowMessage(Window& window, const Message& message) = 0;
  // Offered every message first while a modal loop runs; true consumes it.
  virtual bool PreTranslateMessage(Window& window, const Message& message) {
    (void)window;
    (void)message;
    return false;
  }
};

// What a window is to the desktop: the window manager, a compositor and a
// task bar treat each kind in its own way (EWMH's window types).  A
// window with an owner that is no pop-up is a dialog.
enum class WindowKind { Normal, Menu, DropDown, Tooltip };

struct WindowCreateParams {
  Window* owner = nullptr;
  // The program's own name for the window, by which it finds its windows
  // (FindWindowsByTitle) and the desktop tells them apart (the window's
  // role); the desktop shows it only for a window without an owner.
  std::wstring title;
  // The name the desktop shows for a dialog (a message box's heading);
  // empty: its owner's.  Pop-ups and child windows show none.
  std::wstring caption;
  WindowKind kind = WindowKind::Normal;
  uint32_t style = 0;    // WS_*: WS_VISIBLE shows it at once; without WS_CAPTION it has no frame
  uint32_t exStyle = 0;  // WS_EX_*: TOPMOST, TOOLWINDOW, LAYERED (per-pixel alpha),
                         // TRANSPARENT (the pointer passes through it)
  Rect rect;             // screen coordinates; for a child, the owner's client coordinates
  // A child window inside the owner (an in-place editor): it moves with the
  // owner, and its Move takes the owner's client coordinates.
  bool child = false;
  // A pop-up (menu, drop-down, tooltip, balloon): override-redirect, never
  // managed or focused by the window manager.
  bool popUp = false;
  // WS_VISIBLE does not map the window in Create: the creator builds its
  // contents first and then calls Show, so that the window appears with
  // its first picture already in it.
  bool showLater = false;
};

class Window : public MessageTarget {
 public:
  explicit Window(WindowHandler* handler = nullptr);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Sends WM_CREATE, WM_SIZE and WM_MOVE, then shows the window when the
  // style has WS_VISIBLE (unless params.showLater).
  // False without a display or when the server refuses.
  bool Create(const WindowCreateParams& params);
  // WM_DESTROY, the native window goes, then WM_NCDESTROY.
  void Destroy();
  bool Exists() const;
  WindowHandle GetHandle() const;
  void SetHandler(WindowHandler* handler);
  // The handler the window's messages go to (a dialog, for a test that
  // reads what the dialog shows).
  WindowHandler* GetHandler() const;
  Window* GetOwner() const;

  // The first show of a top-level window asks its handler for a WM_PAINT of
  // the whole client area before the window is mapped; what that paint
  // presents becomes the window's background, so the server shows the
  // picture the moment the window appears rather than black until the
  // first paint after the Expose.
  void Show(int command);
  bool IsVisible() const;
  bool IsIconic() const;
  // Whether the server shows the window now: mapped, neither minimised
  // (by the program or the window manager) nor hidden.  What is drawn only
  // for the eye waits while it is not.
  bool IsOnScreen() const;
  // A disabled window receives no mouse or key messages.
  void Enable(bool enable);
  bool IsEnabled() const;

  uint32_t GetStyle() const;
  uint32_t GetExStyle() const;
  void ModifyStyle(uint32_t remove, uint32_t add);
  void ModifyExStyle(uint32_t remove, uint32_t add);
  // True when the window shows per-pixel alpha (a 32-bit visual was found).
  bool IsLayered() const;

  // Physical pixels per logical one (the desktop's scale, UiScale.h).  All
  // coordinates and sizes of this interface are logical; only the pixel
  // images given to Present and read by CaptureContents are physical.
  double GetScale() const;

  // Screen coordinates; a child window's rectangle is in its owner's client
  // coordinates.
  void Move(const Rect& screenRect);
  Rect GetWindowRect() const;  // screen coordinates
  Rect GetClientRect() const;  // (0, 0, width, height)
  Point ClientToScreen(Point point) const;
  Point ScreenToClient(Point point) const;
  // Centred on the reference (or the owner) when that is visible and not
  // minimised, otherwise on the work area; kept inside the work area.
  void CenterWindow(const Window* reference);
  void BringToTop();
  // Stacks this window directly below the other one (both top-level).
  void PlaceBelow(const Window& other);
  void SetTopmost(bool topmost);

  // The program's name for the window; the desktop shows it for a window
  // without an owner.
  void SetTitle(const std::wstring& title);
  std::wstring GetTitle() const;
  // The name the desktop shows for a dialog.
  void SetCaption(const std::wstring& caption);
  // The window's icon from premultiplied ARGB pixels (top-down rows).
  void SetIcon(const uint32_t* pixels, int width, int height);

  // Marks the rectangle (client coordinates; null = all) for repainting.
  // Paints are coalesced: at most one WM_PAINT per 15 ms per window.
  void Invalidate(const Rect* rect);
  // During WM_PAINT: the rectangle to repaint.
  Rect GetUpdateRect() const;
  // The window image itself, for the caller to paint into: the memory the
  // server reads from (MIT-SHM), so the window's pixels are held once.
  // Present with these pixels sends them without a copy.  Null where the
  // server offers no shared memory (the caller then keeps an image of its
  // own, which Present copies).  Valid until the next call with another
  // size, or until the window goes.
  uint8_t* ImageMemory(int width, int height, int& stride);
  // Shows the dirty part of a premultiplied ARGB image of the client size.
  // The image has the window's physical pixels (the client size times the
  // desktop's scale, platform/UiScale.h); the dirty parts are in client
  // coordinates like everything else here.
  void Present(const uint8_t* pixels, int stride, int width, int height, const Rect& dirty);
  // The same for several small parts at once (one round trip for all).
  void PresentParts(const uint8_t* pixels, int stride, int width, int height, const Rect* parts, size_t count);
  // The same with rectangles the server fills itself, which cost it far
  // less than pixels it copies.  The image must hold the same colours
  // there, for whatever is later shown from it.  One present, also when
  // only fills are sent.
  void PresentParts(const uint8_t* pixels, int stride, int width, int height, const Rect* parts, size_t count,
                    const SolidFill* fills, size_t fillCount);
  // The server reads the window image (ImageMemory) after Present returns,
  // when it comes to the request.  Whoever paints into the image waits
  // here first, so that a picture half painted over the one still being
  // read never reaches the screen.  Returns at once when the server has
  // read everything put so far; false when it did not answer within two
  // seconds (the image is then taken as read).
  bool AwaitImageRead();
  // Puts from the window image the server has not yet reported read.
  uint64_t ImagePutsUnread() const;
  // How many times the window has put pixels on the screen: whoever checks
  // that something costs no paint (a hidden page's animation) counts here.
  uint64_t PresentCount() const;
  // Reads back what the server shows in the window (for screenshots);
  // false when it cannot.  Pixels are ARGB, top-down.
  bool CaptureContents(std::vector<uint32_t>& pixels, int& width, int& height) const;

  void SetCapture();
  void ReleaseCapture();
  bool HasCapture() const;
  // For a shown pop-up (menu, drop-down): every pointer and key event of
  // the display comes to this window, a press outside it with coordinates
  // outside its client area, until ReleaseInput or the window goes.
  // Capture requests meanwhile keep this grab.  False when the server
  // refuses (another program holds a grab).
  bool GrabInput();
  void ReleaseInput();
  bool HasInputGrab() const;
  void SetFocus();
  // "arrow", "wait", "cross", "sizewe", "sizens", "hand", "help"; false
  // (and no change) for any other name.
  bool SetCursor(const std::wstring& name);
  // The next pointer leave gives WM_MOUSELEAVE and a rest of kHoverTimeMs
  // gives WM_MOUSEHOVER, once each.
  void TrackMouse();
  // Moves the window with the pointer while the left button stays down
  // (the window manager's move when it offers one).
  void StartWindowDrag(Point screenPoint);

  // WM_TIMER(id) every `elapseMs` until KillTimer; setting a running number
  // again restarts it.
  bool SetTimer(uintptr_t id, unsigned elapseMs);
  bool KillTimer(uintptr_t id);

  intptr_t SendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
  void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  intptr_t DefaultProc(const Message& message);

  // Shows the window, disables its owner and runs messages until the window
  // is gone; a posted WM_CLOSE's wParam is the result.  -1 when the window
  // does not exist.
  int RunModal(int showCommand);

  struct State;
  State* GetState() const { return m_state.get(); }

 private:
  bool PresentShared(const uint8_t* pixels, int stride, int width, int height, const Rect* parts, size_t count);
  void PaintBeforeFirstMap();
  void PresentAsBackground(const uint8_t* pixels, int stride, int width, int height);
  void ReleaseShared();
  bool MakeShared(int width, int height);

  std::unique_ptr<State> m_state;
};

}  // namespace platform
