#pragma once
// The in-place text editor: a small child window of a toolkit window that
// edits one line of text the way text fields of other desktop programs do.
// A control (an edit box, a list's rename, a record's delay) opens it over
// its text area, hears of every change and of the end, and reads the text.
//
//   caret and selection: mouse press, drag, Shift+click, double click (a
//     word); Left/Right (Ctrl: by word), Home/End, each with Shift to select
//   Backspace/Delete (Ctrl: by word); Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V through
//     the desktop clipboard
//   typed text through the window system's input method (any layout, dead
//     keys, compose)
//   Enter ends with EndReason::Enter; Tab too, and then the host window
//     gets the Tab to move its focus on; Escape puts the text back as it was
//     when the editor opened and ends with EndReason::Escape; the editor
//     losing the keyboard focus ends with EndReason::FocusLost
//   limit, digits only and password display as set; the text it opens
//     with is kept exactly, also when it is over the limit
//
// The editor hides itself before it reports the end; Enter and Escape give
// the keyboard focus back to the host window.  The callbacks may close or
// reopen the editor but must not destroy it.
// Ownership: owns its window; the host window must outlive it.
// Thread-safety: UI thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Window.h"
#include "toolkit/controls/EditText.h"
#include "toolkit/core/Canvas.h"
#include "toolkit/core/Types.h"

class InPlaceEdit : public platform::WindowHandler {
 public:
  enum class EndReason { Enter, Escape, FocusLost };

  explicit InPlaceEdit(platform::Window* host);
  ~InPlaceEdit() override;
  InPlaceEdit(const InPlaceEdit&) = delete;
  InPlaceEdit& operator=(const InPlaceEdit&) = delete;

  // Shows the editor over the rectangle (host client coordinates) with the
  // text, the caret after it, and takes the keyboard focus.  False when the
  // window cannot be made.
  bool Open(CRect clientRect, const std::wstring& text);
  // Hides the editor without reporting an end; the text stays readable.
  void Close();
  bool IsOpen() const { return m_open; }
  void Move(CRect clientRect);
  CRect GetRect() const { return m_rect; }

  std::wstring GetText() const { return m_edit.GetText(); }
  // Replaces the text (caret at the end) without reporting a change.
  void SetText(const std::wstring& text);
  // Selects the whole text, as Ctrl+A does, so that typing replaces it.
  void SelectAll();
  const EditText& GetEditText() const { return m_edit; }

  void SetFont(const TextFont& font);
  void SetColors(ARGB text, ARGB back);
  void SetLimitText(int characters);
  void SetNumberOnly(bool on);
  // Shows every character as `mask`; copying and cutting are refused then.
  void SetPassword(bool on, wchar_t mask = L'*');

  // After every change of the text by the user.
  void SetOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }
  void SetOnEnd(std::function<void(EndReason)> onEnd) { m_onEnd = std::move(onEnd); }
  // When typed or pasted text was refused, all or part, for the limit.
  void SetOnLimit(std::function<void()> onLimit) { m_onLimit = std::move(onLimit); }

  platform::Window& GetWindow() { return *m_window; }
  // The caret's x in the editor window (for tests and for placing a tip).
  int GetCaretX();

  intptr_t OnWindowMessage(platform::Window& window, const platform::Message& message) override;

 private:
  void End(EndReason reason);
  void Changed();
  void Inserted(const std::wstring& text);
  void OnKey(unsigned vk, unsigned modifiers);
  void ForwardToHost(const platform::Message& message);
  void Paint();
  void Redraw();
  void ResetBlink();
  // What the window shows for the text (the mask in password mode).
  std::wstring Shown() const;
  // x of each position 0..length of the shown text, measured once per text.
  const std::vector<int>& Offsets();
  int PositionAt(int x);
  void KeepCaretVisible();

  platform::Window* m_host;
  std::unique_ptr<platform::Window> m_window;
  EditText m_edit;
  std::wstring m_original;
  CRect m_rect;
  bool m_open = false;
  bool m_focusWanted = false;
  bool m_focused = false;
  bool m_dragging = false;
  bool m_caretOn = true;
  TextFont m_font;
  ARGB m_textColour = 0xFFFFFFFF;
  ARGB m_backColour = 0xFF061835;
  ARGB m_selectionBack = 0xFF3874D8;
  ARGB m_selectionText = 0xFFFFFFFF;
  bool m_password = false;
  wchar_t m_mask = L'*';
  int m_scroll = 0;
  std::vector<int> m_offsets;
  std::wstring m_offsetsText;
  Canvas m_canvas;
  std::function<void()> m_onChange;
  std::function<void(EndReason)> m_onEnd;
  std::function<void()> m_onLimit;
};
