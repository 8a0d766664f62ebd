#pragma once
// Runs an import's reading, checking and storing on a thread of its own
// while the wait dialog shows over the main window, so that a large or slow
// file never freezes the window.  The thread posts its end to the UI
// thread, which closes the dialog; the call returns once the work is done.
// UI thread.
#include <functional>

class PageHost;

void RunWithWaitDialog(PageHost& host, std::function<void()> work);
