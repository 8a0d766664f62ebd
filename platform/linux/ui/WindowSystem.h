#pragma once
// The X11 side of the toolkit's windows: one display connection, the atoms
// and visuals, the window registry, the cross-thread message queue and the
// loop that turns X events, posted messages, timers and paints into
// messages.  UI thread only, except the parts marked otherwise.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/Window.h"
#include "platform/WindowMessages.h"

namespace platform {

using Clock = std::chrono::steady_clock;

struct Window::State {
  WindowHandler* handler = nullptr;
  uint64_t presents = 0;
  Window* self = nullptr;
  Window* owner = nullptr;
  ::Window xid = 0;
  WindowHandle handle = 0;
  Visual* visual = nullptr;
  int depth = 0;
  Colormap colormap = 0;
  GC gc = nullptr;
  GC fillGc = nullptr;  // the server's own fills, whose colour changes often
  XIC inputContext = nullptr;  // typed characters in any layout (and compose keys)
  bool layered = false;
  bool popUp = false;
  bool child = false;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  std::wstring title;
  std::wstring caption;
  WindowKind kind = WindowKind::Normal;
  // A modal loop runs for it: the window manager keeps it above its owner.
  bool modal = false;
  Rect rect;  // screen, in the server's (physical) pixels
  bool mapped = false;
  bool iconic = false;
  // Enabled by the program (Window::Enable); the window takes input only
  // while no modal window it owns runs as well (see AcceptsInput).
  bool enabled = true;
  // Modal loops running for windows this one owns.  Kept apart from
  // `enabled` so that whoever enables the window meanwhile (a worker that
  // ends a write) cannot open it to clicks and keys behind a message box.
  int modalOwned = 0;
  bool AcceptsInput() const { return enabled && modalOwned == 0; }
  bool destroying = false;
  // Timers: number -> interval and next due time.
  struct Timer {
    std::chrono::milliseconds interval;
    Clock::time_point due;
  };
  std::map<uintptr_t, Timer> timers;
  // Hover and leave tracking.
  bool trackLeave = false;
  bool trackHover = false;
  Clock::time_point hoverDue;
  Point hoverPoint;
  // Double clicks: the last press.
  unsigned lastButton = 0;
  Time lastPressTime = 0;
  Point lastPressPoint;
  // Self-managed move while no window manager moves the window.
  bool dragging = false;
  Point dragOffset;
  // A press that will move the window once the pointer moves with the
  // button held: a click or double click without motion moves nothing.
  bool moveArmed = false;
  Point movePressPoint;
  // The window manager was asked to move the window; a release that still
  // reaches the window means it never took the pointer, and the request is
  // withdrawn.
  bool moveRequested = false;
  // A pop-up holding the display's pointer and keyboard (GrabInput).
  bool inputGrab = false;
  // A modal window: it takes the keyboard focus the moment the server
  // reports it mapped, not when its messages come to be handled.
  bool focusOnMap = false;
  // Painting: any thread may invalidate.
  std::mutex paintMutex;
  Rect update;
  bool paintPending = false;
  Rect painting;
  Clock::time_point lastPaint;
  // The shared-memory image Present copies into (MIT-SHM), when the server
  // offers it; plain XPutImage otherwise.
  // The first picture, painted before the first map, is the window's
  // background until the next present replaces it (see Window::Show).
  bool shownOnce = false;
  bool paintingFirstPicture = false;
  bool backgroundPicture = false;
  XShmSegmentInfo shm{};
  XImage* shmImage = nullptr;
  bool shmFailed = false;
  // The last put of each present from the shared image asks the server for
  // a completion event; the image is written again only once every put
  // asked for is reported read (Window::AwaitImageRead).
  uint64_t shmPutsAwaited = 0;
  uint64_t shmPutsRead = 0;
  // The parts of a present in physical pixels, kept to spare an
  // allocation a frame.
  std::vector<Rect> physicalParts;
  std::vector<XRectangle> fillRects;
};

class WindowSystem {
 public:
  static WindowSystem& Get();

  bool Open();
  Display* GetDisplay() const { return m_display; }
  bool IsOpen() const { return m_display != nullptr; }

  Atom GetAtom(const char* name);
  // Names this process as the owner of the top-level window `xid`: its
  // process number and the machine it runs on (which gives the number its
  // meaning), for task bars, trays and whoever follows the window in front.
  void NameProcessOf(::Window xid);

  // Registry.
  void Register(Window::State* state);
  void Unregister(Window::State* state);
  Window* Find(WindowHandle handle);
  Window::State* FindByXid(::Window xid);
  std::vector<Window*> AllWindows();

  // Any thread.
  bool Post(const Message& message);
  // Work is taken for a window from its registration until RevokeWork;
  // what waits then is dropped, unrun, and so is what is posted later.
  void PostWork(WindowHandle window, std::function<void()> work);
  void RevokeWork(WindowHandle window);
  void Wake();

  // The loop.
  bool GetMessage(Message& out, int timeoutMs);
  intptr_t Dispatch(const Message& message);
  // A held key repeats into whichever window has the keyboard now, and a
  // modal loop may hand a key on to its own window.  A window that did not
  // get the press takes none of its repeats: Enter held to take a row of a
  // list that then closed would also answer the dialog under it, or the
  // next message box.  False for such a repeat; notes where presses go.
  bool KeyReachesWindow(const Message& m);
  // The window the program last gave the keyboard to (Window::SetFocus),
  // which may not have it from the server yet: the server hands a key to
  // the window that had the focus when the key was typed, and a quick user
  // types on while a field opens or closes.  Such keys, read after the
  // program moved the focus inside the same top-level window, go where it
  // moved it, as they would in a program that keeps its focus itself.
  void WantKeyboard(WindowHandle window) { m_keyboardWish = window; }
  void ForgetKeyboardWish(WindowHandle window) {
    if (m_keyboardWish == window) m_keyboardWish = 0;
  }
  // Sends a key read for one window of a top-level window to the one of
  // them the program last gave the keyboard (WantKeyboard).  GetMessage
  // does it; a modal loop that hands a key on to its window does it again.
  void RouteKeyToWish(Message& m);
  void PostQuit(int code);
  // The modal windows whose loops run, innermost last: when an inner one
  // ends, the keyboard goes back to the one still waiting for an answer.
  void PushModal(WindowHandle window) { m_modals.push_back(window); }
  void PopModal(WindowHandle window);
  // The innermost running modal window that `owner` owns, or null.
  Window* InnermostModalOf(const Window* owner);

  // Input state.
  bool IsKeyDown(int vk) const { return m_keysDown.count(vk) != 0; }
  unsigned Modifiers() const { return m_modifiers; }
  uint64_t InputEventsRead() const { return m_inputEventsRead; }
  uint64_t KeyEventsRead() const { return m_keyEventsRead; }
  Cursor CursorFor(const std::wstring& name);
  // Whether a window manager runs on the default screen now.
  bool WindowManagerRuns();
  // Whether it runs and moves windows on request (_NET_WM_MOVERESIZE).
  bool WindowManagerMoves();
  // Whether the window manager keeps `window` minimised: its WM_STATE is
  // iconic or its _NET_WM_STATE holds _NET_WM_STATE_HIDDEN.
  bool MinimisedByWindowManager(::Window window);
  bool HasShm() const { return m_hasShm; }
  // Reads the server's completion events for the window's shared image
  // until every put it awaits is read, or the deadline passes (false).
  bool AwaitShmCompletion(Window::State* state, Clock::duration timeout);
  // Sends the requests made so far.  Xlib reads the connection with every
  // flush, so a flush with nothing to send is skipped: it would be a
  // system call that finds nothing.
  void Flush();
  XIM GetInputMethod() const { return m_inputMethod; }
  // Runs the X calls and reports whether the server raised an error for
  // them (they are synced first).
  bool CheckedCall(const std::function<void()>& calls);
  void BeginSelfDrag(Window::State* state, Point screenPoint);
  // Asks the window manager to move the window from the pointer held down
  // at the point, or (cancel) to give up such a move.
  void RequestWindowManagerMove(Window::State* state, Point screenPoint, bool cancel);
  // Events of X windows that are not toolkit windows (the tray icon and
  // the tray manager it watches) go to their handler.  An empty handler
  // removes the window's.  A handler may remove itself.
  void SetForeignHandler(::Window xid, std::function<void(XEvent&)> handler);

  // The CLIPBOARD selection (Clipboard.cpp): we own it with the given text,
  // or ask its owner for UTF-8 text, waiting up to timeoutMs.
  bool SetClipboard(const std::string& utf8);
  bool GetClipboard(std::string& utf8, int timeoutMs);
  void ReleaseClipboard();
  unsigned ClipboardTransfers() const { return m_clipboardTransfers; }

 private:
  WindowSystem();
  void DrainPosted();
  // UI thread: the work posted for the window, in the order posted.
  void RunWork(WindowHandle window);
  void DrainX();
  void Translate(XEvent& event);
  void QueueInput(Window::State* s, uint32_t msg, uintptr_t w, intptr_t l, Time time, int sidedKey = 0);
  // Whether the keyboard focus is now on (or inside) a window of ours.
  bool FocusIsOurs();
  // Tells the pop-up that holds the input grab it is no longer active,
  // when the focus has gone to another program meanwhile.
  void ClosePopUpIfFocusLeft();
  void TakeInputState(const Message& m);
  std::u32string TypedText(Window::State* s, XKeyEvent& k);
  bool QueueDueWork();
  int MillisecondsToNextDeadline();
  ::Window ClipboardWindow();
  // SelectionRequest and SelectionClear for our clipboard window; false for
  // any other event.
  bool HandleSelectionEvent(XEvent& event);

  Display* m_display = nullptr;
  bool m_hasShm = false;
  int m_shmCompletion = -1;  // the event type of MIT-SHM's completion
  XIM m_inputMethod = nullptr;
  int m_wakeFd = -1;
  // Whether the connection may hold bytes Xlib has not read: the last poll
  // found it readable, or requests went out after the last read (replies
  // and events read while writing them wait in Xlib, out of poll's sight).
  // Otherwise a read would only find nothing.
  bool m_xReadable = true;
  unsigned long m_requestAtRead = 0;
  std::map<std::string, Atom> m_atoms;
  std::map<std::wstring, Cursor> m_cursors;
  std::mutex m_registryMutex;
  std::map<WindowHandle, Window::State*> m_windows;
  std::mutex m_postMutex;
  std::deque<Message> m_posted;
  std::mutex m_workMutex;
  std::map<WindowHandle, std::vector<std::function<void()>>> m_work;
  std::deque<Message> m_ready;  // UI thread only
  // Keys held as of the message being handled, and as of the last X event
  // read (which is ahead of it: events are read in batches).
  std::set<int> m_keysDown;
  std::set<int> m_keysReadDown;
  // Whether the server sends a held key's repeats as presses alone.
  bool m_repeatsArePresses = false;
  // The window each held key's press was handed to.
  std::map<int, WindowHandle> m_keyPressedIn;
  WindowHandle m_keyboardWish = 0;
  std::vector<WindowHandle> m_modals;
  unsigned m_modifiers = 0;      // as of the message being handled
  unsigned m_readModifiers = 0;  // as of the last X event read
  ::Window m_focusedChild = 0;  // a child window holding the keyboard focus
  uint64_t m_inputEventsRead = 0;  // pointer and key events for our windows
  uint64_t m_keyEventsRead = 0;    // of those, the key events
  ::Window m_clipboardWindow = 0;
  std::string m_clipboardText;  // UTF-8, what we offer while we own CLIPBOARD
  bool m_ownsClipboard = false;
  unsigned m_clipboardTransfers = 0;  // text conversions served
  std::map<::Window, std::function<void(XEvent&)>> m_foreign;
  std::atomic<bool> m_quit{false};
  std::atomic<int> m_quitCode{0};
};

unsigned ModifiersFromState(unsigned state);
// The work area (_NET_WORKAREA, or the whole screen) in the server's
// pixels; empty without a display.
Rect PhysicalWorkArea();
// The window layer's one meeting point of logical and physical pixels (the
// desktop's scale, GetUiScale): a physical pixel belongs to the logical
// pixel that covers its left/top edge; a logical rectangle covers every
// physical pixel it touches.
int PointToLogical(int physical);
Rect RectToLogical(const Rect& physical);
Rect RectToPhysical(const Rect& logical);
uintptr_t MouseKeysFromState(unsigned state);

}  // namespace platform
