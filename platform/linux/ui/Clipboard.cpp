#include "platform/Clipboard.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <chrono>
#include <vector>

#include "platform/TextConvert.h"
#include "platform/linux/ui/WindowSystem.h"

namespace platform {

namespace {
// Where the owner of the selection puts the text it converts for us.
constexpr const char* kTransferProperty = "KESTREL_CLIPBOARD";
}  // namespace

::Window WindowSystem::ClipboardWindow() {
  if (!m_clipboardWindow && m_display) {
    // An input-only window that is never mapped: it owns the selection and
    // receives the converted text.
    XSetWindowAttributes attrs{};
    attrs.event_mask = PropertyChangeMask;
    m_clipboardWindow = XCreateWindow(m_display, DefaultRootWindow(m_display), -10, -10, 1, 1, 0, 0, InputOnly,
                                      CopyFromParent, CWEventMask, &attrs);
  }
  return m_clipboardWindow;
}

bool WindowSystem::SetClipboard(const std::string& utf8) {
  if (!Open()) return false;
  const ::Window window = ClipboardWindow();
  if (!window) return false;
  m_clipboardText = utf8;
  XSetSelectionOwner(m_display, GetAtom("CLIPBOARD"), window, CurrentTime);
  m_ownsClipboard = XGetSelectionOwner(m_display, GetAtom("CLIPBOARD")) == window;
  XFlush(m_display);
  return m_ownsClipboard;
}

void WindowSystem::ReleaseClipboard() {
  if (!m_display || !m_clipboardWindow || !m_ownsClipboard) return;
  const Atom clipboard = GetAtom("CLIPBOARD");
  if (XGetSelectionOwner(m_display, clipboard) == m_clipboardWindow) {
    XSetSelectionOwner(m_display, clipboard, None, CurrentTime);
  }
  m_ownsClipboard = false;
  m_clipboardText.clear();
  XFlush(m_display);
}

bool WindowSystem::GetClipboard(std::string& utf8, int timeoutMs) {
  if (!Open()) return false;
  const ::Window window = ClipboardWindow();
  if (!window) return false;
  const Atom clipboard = GetAtom("CLIPBOARD");
  const ::Window owner = XGetSelectionOwner(m_display, clipboard);
  if (owner == None) return false;
  // Our own loop serves the selection, so it cannot answer us while we wait.
  if (owner == window && m_ownsClipboard) {
    utf8 = m_clipboardText;
    return true;
  }
  const Atom property = GetAtom(kTransferProperty);
  const Atom targets[] = {GetAtom("UTF8_STRING"), XA_STRING};
  for (const Atom target : targets) {
    XDeleteProperty(m_display, window, property);
    XConvertSelection(m_display, clipboard, target, property, window, CurrentTime);
    XFlush(m_display);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    XEvent event;
    bool answered = false;
    // Only the answer is taken from the queue; every other event stays
    // there for the message loop.
    while (!(answered = XCheckTypedWindowEvent(m_display, window, SelectionNotify, &event))) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(std::min<long>(left.count(), 20)));
    }
    if (!answered) return false;
    if (event.xselection.property == None) continue;  // that target is not offered
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success) {
      return false;
    }
    std::string bytes;
    if (data && format == 8) bytes.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    // Large transfers come in pieces (INCR); a clipboard for short fields
    // does not take them.
    if (type == GetAtom("INCR")) return false;
    if (target == XA_STRING) {
      // Latin-1: each byte is its code point.
      std::wstring wide(bytes.begin(), bytes.end());
      for (wchar_t& c : wide) c = static_cast<wchar_t>(static_cast<unsigned char>(c));
      bytes = ToUtf8(wide);
    }
    utf8 = bytes;
    return true;
  }
  return false;
}

bool WindowSystem::HandleSelectionEvent(XEvent& event) {
  if (!m_clipboardWindow) return false;
  if (event.type == SelectionClear && event.xselectionclear.window == m_clipboardWindow) {
    // A clear that was queued before we took the clipboard again (our own
    // release sends one too) must not drop the newer text.
    if (XGetSelectionOwner(m_display, GetAtom("CLIPBOARD")) == m_clipboardWindow) return true;
    m_ownsClipboard = false;
    m_clipboardText.clear();
    return true;
  }
  if (event.type != SelectionRequest || event.xselectionrequest.owner != m_clipboardWindow) return false;
  const XSelectionRequestEvent& request = event.xselectionrequest;
  XSelectionEvent answer{};
  answer.type = SelectionNotify;
  answer.display = m_display;
  answer.requestor = request.requestor;
  answer.selection = request.selection;
  answer.target = request.target;
  answer.time = request.time;
  answer.property = None;
  // Old clients name no property: the target's name is used then.
  const Atom property = request.property != None ? request.property : request.target;
  const Atom utf8 = GetAtom("UTF8_STRING");
  if (m_ownsClipboard) {
    if (request.target == GetAtom("TARGETS")) {
      const Atom offered[] = {GetAtom("TARGETS"), utf8, GetAtom("TEXT"), XA_STRING};
      XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered), 4);
      answer.property = property;
    } else if (request.target == utf8 || request.target == GetAtom("TEXT")) {
      XChangeProperty(m_display, request.requestor, property, utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(m_clipboardText.data()),
                      static_cast<int>(m_clipboardText.size()));
      answer.property = property;
      ++m_clipboardTransfers;
    } else if (request.target == XA_STRING) {
      // Latin-1 for old clients; what it cannot hold becomes '?'.
      std::string latin;
      for (wchar_t c : FromUtf8(m_clipboardText)) latin.push_back(c < 256 ? static_cast<char>(c) : '?');
      XChangeProperty(m_display, request.requestor, property, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(latin.data()), static_cast<int>(latin.size()));
      answer.property = property;
      ++m_clipboardTransfers;
    }
  }
  XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&answer));
  XFlush(m_display);
  return true;
}

bool SetClipboardText(const std::wstring& text) { return WindowSystem::Get().SetClipboard(ToUtf8(text)); }

void ReleaseClipboard() { WindowSystem::Get().ReleaseClipboard(); }

unsigned ClipboardTextTransfers() { return WindowSystem::Get().ClipboardTransfers(); }

bool GetClipboardText(std::wstring& text, int timeoutMs) {
  std::string utf8;
  if (!WindowSystem::Get().GetClipboard(utf8, timeoutMs)) return false;
  text = FromUtf8(utf8);
  return true;
}

}  // namespace platform
