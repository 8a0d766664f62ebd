#pragma once
// The body of the toolkit's file dialog, drawn in the skin's colours: a
// title strip, the current folder with an "up" button, the folder's entries
// (sub-folders first, then the files the pattern lets through), the name
// field with its caret, and the accept and cancel buttons.  In save mode an
// existing file is only taken after the overwrite question, which replaces
// the name row and the buttons until it is answered.
//
// Input: the pointer through the usual control entry points; keys and typed
// characters through Key and Char, which the dialog forwards.  Keys: Up,
// Down, Page Up, Page Down, Home and End move the selection; Enter enters a
// selected folder (after the selection was moved) or accepts the name;
// Backspace edits the name, or goes up a folder while the list has the
// keyboard; Alt+Up goes up; Escape cancels (or answers "no").
//
// Notification to the parent with the control's id: CN_CLICK (2) with
// wParam kFileBrowserAccepted (the path is then Chosen()) or
// kFileBrowserCancelled.
// Thread-safety: UI thread only.
#include <string>

#include "toolkit/controls/FileListing.h"
#include "toolkit/core/MControl.h"

constexpr unsigned kFileBrowserAccepted = 1;
constexpr unsigned kFileBrowserCancelled = 2;

struct FileDialogTexts {
  std::wstring title;
  std::wstring accept;
  std::wstring cancel = L"Cancel";
  std::wstring nameLabel = L"Name";
  std::wstring replaceQuestion = L"%s already exists. Replace it?";  // %s: the file name
  std::wstring yes = L"Yes";
  std::wstring no = L"No";
};

class CFileBrowser : public MControl {
 public:
  enum class Mode { Open, Save };

  CFileBrowser(MObject* parent, unsigned id, CRect rect, Mode mode, std::wstring pattern, FileDialogTexts texts);

  // Lists `folder`; false when it cannot be read (the listing stays empty).
  bool OpenFolder(const std::wstring& folder);
  void SetName(const std::wstring& name);

  const FileListing& Listing() const { return m_listing; }
  const FileDialogTexts& Texts() const { return m_texts; }
  const std::wstring& Chosen() const { return m_chosen; }
  bool IsAsking() const { return m_asking; }

  // Where the parts are, in window coordinates (for drawing and for tests).
  CRect UpButtonRect() const;
  CRect RowRect(int index) const;  // empty when the row is out of view
  CRect NameFieldRect() const;
  CRect AcceptButtonRect() const;
  CRect CancelButtonRect() const;
  CRect CloseButtonRect() const;
  CRect ListRect() const;
  int FirstVisibleRow() const { return m_first; }
  int VisibleRows() const;

  // Keyboard input forwarded by the dialog; 1 when used.
  int Key(unsigned vk, bool alt);
  int Char(wchar_t character);

  void DrawControl(Canvas& dc, CRect clip) override;
  int OnControlMouseMove(unsigned flags, CPoint point) override;
  int OnControlLButtonDown(unsigned flags, CPoint point) override;
  int OnControlLButtonUp(unsigned flags, CPoint point) override;
  int OnControlLButtonDblClk(unsigned flags, CPoint point) override;
  int OnControlScroll(int kind, unsigned down, CPoint point) override;
  // Tab visits the close cross, the up button, the list, the name field,
  // accept and cancel; Enter or Space on a button do what a click does.
  int GetFocusStopCount() const override;
  void SetFocusStop(int stop) override;
  int GetFocusStop() const override { return m_focusStop; }
  CRect GetFocusMarkRect() const override;
  int OnFocusKey(unsigned vk, unsigned modifiers) override;

 private:
  enum class Part { None, Up, Close, Accept, Cancel, Name, Row };
  static Part StopPart(int stop);
  void ClickPart(Part part);
  Part PartAt(CPoint point, int* row) const;

  void Accept();
  void Finish(unsigned result);
  void GoUp();
  void EnterSelected();
  void Select(int index);
  void KeepSelectionInView();
  void Redraw();
  void DrawButton(Canvas& dc, CRect rect, const std::wstring& text, bool primary, bool hot) const;

  Mode m_mode;
  FileListing m_listing;
  FileDialogTexts m_texts;
  std::wstring m_chosen;
  size_t m_caret = 0;
  int m_labelWidth = 70;
  int m_first = 0;
  int m_hoverRow = -1;
  Part m_hover = Part::None;
  Part m_pressed = Part::None;
  bool m_listHasKeys = false;
  int m_focusStop = 0;
  bool m_asking = false;
  bool m_done = false;
};
