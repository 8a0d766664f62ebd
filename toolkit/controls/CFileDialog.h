#pragma once
// The toolkit's own file dialog, for opening or saving one file: a
// borderless 600 x 440 window centred on its owner, in the skin's colours,
// with the body of CFileBrowser; it takes the keyboard focus when shown.  Run it with Ask; the owner is disabled
// while it is up.  Escape, the close cross and the cancel button end it
// without a path.
// Thread-safety: UI thread only.
#include <string>

#include "toolkit/controls/CFileBrowser.h"
#include "toolkit/core/MDialog.h"

struct FileDialogRequest {
  CFileBrowser::Mode mode = CFileBrowser::Mode::Open;
  std::wstring pattern = L"*";  // "*.xml"
  std::wstring folder;          // where it opens; an unreadable one gives "/"
  std::wstring name;            // the name field's first text (save)
  FileDialogTexts texts;
};

class CFileDialog : public MDialog {
 public:
  static constexpr int kWidth = 600;
  static constexpr int kHeight = 440;
  static constexpr unsigned kBrowserId = 10;

  explicit CFileDialog(FileDialogRequest request);

  // Shows the dialog modally over `owner` (0 for none); true with the chosen
  // path, false when cancelled.
  bool Ask(MWindow* owner, std::wstring& path);
  // Made and shown without waiting (tests drive it, then read Result).
  bool Open(MWindow* owner);
  CFileBrowser* Browser() const { return m_browser; }
  // 1 accepted, 2 cancelled, 0 still open.
  int Result() const { return m_result; }
  const std::wstring& Chosen() const { return m_chosen; }

  const wchar_t* GetClassNameW() const override { return L"CFileDialog"; }
  void InitUI(CRect client) override;
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
  long OnWindowMessage(unsigned msg, unsigned wParam, long lParam) override;

 private:
  FileDialogRequest m_request;
  CFileBrowser* m_browser = nullptr;
  int m_result = 0;
  bool m_focused = false;
  std::wstring m_chosen;
};
