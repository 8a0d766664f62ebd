#pragma once
// The UI thread's side of the window system: the display connection, the
// message loop, and messages to windows by handle.  Everything here belongs
// to the UI thread (the first thread that opens the display) except
// PostMessage, PostToUi and PostQuitMessage, which are safe from any thread.
#include <functional>
#include <string>
#include <vector>

#include "platform/Window.h"
#include "platform/WindowMessages.h"

namespace platform {

// Opens the display named by $DISPLAY once; false when there is none.
bool OpenDisplay();
bool HasDisplay();

// Runs until WM_QUIT; returns its exit code.
int RunMessageLoop();
void PostQuitMessage(int exitCode);
// Handles every message that is ready, waiting up to timeoutMs for the
// first; false when none came.
bool PumpMessages(int timeoutMs);

intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// False only when the message cannot be queued; a message for a window that
// is gone by the time it is handled is dropped.
bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Hands `work` to the UI thread: it runs there when the loop (the main one
// or a modal one) handles the window's messages, after the work posted
// before it.  Work is tied to the window's life: what is posted before the
// window is made, or waits when it starts to go (its WM_DESTROY), never
// runs, also when an earlier item of the same batch ended the window.
void PostToUi(WindowHandle window, std::function<void()> work);

Window* WindowFromHandle(WindowHandle window);
// The toolkit's windows with exactly this title.
std::vector<WindowHandle> FindWindowsByTitle(const std::wstring& title);
// Posts WM_CLOSE to each of them; returns how many.
int CloseWindowsByTitle(const std::wstring& title);

// Whether the key (a virtual-key code) is down, as last seen by the loop.
bool IsKeyDown(int virtualKey);
// kModifier* bits held now.
unsigned GetModifierState();
Rect GetWorkArea();
// Whether a compositing manager runs, so windows with per-pixel alpha blend
// with what lies below them.
bool HasCompositor();
// Whether a window manager runs, which can minimise (iconify) a window and
// give it back; without one a window can only be shown or withdrawn.
bool HasWindowManager();
Point GetCursorPos();

}  // namespace platform
