#pragma once
// Text on the desktop's clipboard (the CLIPBOARD selection that Ctrl+C and
// Ctrl+V use in every program).  UI thread only: the selection is served by
// the UI thread's message loop, so the text stays available while it runs.
#include <string>

namespace platform {

// Puts the text on the clipboard; false without a display.
bool SetClipboardText(const std::wstring& text);
// The clipboard's text, asked of whichever program holds it; false when
// there is none, it offers no text, or it does not answer within timeoutMs.
bool GetClipboardText(std::wstring& text, int timeoutMs = 1000);
// Gives up the clipboard when this program holds it: it is empty then.
void ReleaseClipboard();
// How many times another program has taken text from the clipboard while
// this program held it (a paste), counted since start.
unsigned ClipboardTextTransfers();

}  // namespace platform
