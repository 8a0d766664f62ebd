#pragma once
// A one-line edit box: a three-state frame picture (normal, hover,
// editing), its text or, while empty, a grey tip, and an optional icon
// button at its right end.  Editing happens in the in-place editor, opened
// over the text area when the box is pressed or gets the keyboard focus.
// Notifications: CN_EDITSHOW (30) when editing starts, CN_EDITEND (29) when
// it ends, CN_PRESS (1) on a press on the text, CN_PARTPRESS (9) on a press
// on the icon, CN_ICONCLICK (31) on a release on the icon, CN_CLICK (2) on a
// release after a press on the text, CN_EDITCHANGE (26) when the text
// changes while editing; Space while focused sends CN_PRESS and CN_CLICK.
// Ownership: owns its editor.  Thread-safety: UI thread.
#include <memory>

#include "toolkit/core/Image.h"
#include "toolkit/core/MControlFont.h"

class InPlaceEdit;

class MEdit : public MControlFont {
 public:
  MEdit(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible, int enabled);
  ~MEdit() override;

  void DrawControl(Canvas& dc, CRect clip) override;
  void SetControlRect(CRect rect) override;
  void SetControlEnabled(int enabled) override;
  void SetControlVisible(int visible) override;
  int OnControlMouseMove(unsigned flags, CPoint point) override;
  int OnControlLButtonDown(unsigned flags, CPoint point) override;
  int OnControlLButtonUp(unsigned flags, CPoint point) override;
  int OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) override;
  int SetControlFocus(int focus) override;
  void DescribeAccessible(platform::AccessibleDescription& out) const override;
  // Takes the text as if typed and ended with Enter.
  bool SetAccessibleText(int item, const std::wstring& text) override;

  // The editor's text while editing, else the stored text.
  CString GetEditText() const;
  // Stores a different text without a redraw.
  void SetEditText(const wchar_t* text);
  void SetTipInfo(const wchar_t* tip);
  const CString& GetTipInfo() const { return m_tip; }
  // An icon from the skin folder in `count` slices (normal, hover, pressed).
  int SetIconImage(const wchar_t* file, int count = 3);
  void SetTextRect(CRect rect);
  // The text area in window coordinates.
  CRect GetTextRect() const;
  CRect GetIconRect() const { return m_iconRect; }
  void SetEditFont(const wchar_t* name, int size, int style) { SetFont(name, size, style); }
  TextFont GetDefaultFont() { return GetDrawFont(); }
  ARGB GetEditTextColor() const { return m_textColour; }
  int IsEditFocused() const { return m_editing; }
  void SetReadOnly(int on) { m_readOnly = on; }
  int GetReadOnly() const { return m_readOnly; }
  void SetNumberOnly(int on);
  int GetNumberOnly() const { return m_numberOnly; }
  void EnablePassWord(int on);
  int IsPassWord() const { return m_password; }
  void SetPassWordChar(wchar_t mask);
  wchar_t GetPassWordChar() const { return m_mask; }
  void EnableMultLine(int on) { m_multiLine = on; }
  void EnableCharMessage(int on) { m_charMessage = on; }
  void SetLimitText(int characters);
  int GetLimitText() const { return m_limit; }
  void SetEditBKColor(COLORREF colour);
  COLORREF GetEditBKColor() const { return m_editBack; }
  int GetEditState() const { return m_state; }
  int GetIconState() const { return m_iconState; }
  // The in-place editor, once editing has started (for tests).
  InPlaceEdit* GetEditor() const { return m_editor.get(); }

  void ShowEdit();
  // Ends the edit and reports CN_EDITEND, with wParam 1 when the user
  // ended it with Enter (a dialog may take that as "add this"), else 0.
  void HideEdit();

 protected:
  void SetState(int state);
  void ApplyEditorSettings();
  CRect EditorRect() const;

  CString m_tip;
  int m_state = 0;
  int m_iconState = 0;
  std::unique_ptr<Image> m_icon;
  int m_iconWidth = 0;
  int m_iconHeight = 0;
  int m_iconCount = 1;
  CRect m_iconRect;
  CRect m_textRect;  // control coordinates; empty = computed
  std::unique_ptr<InPlaceEdit> m_editor;
  int m_editing = 0;
  // The open edit ended with Enter (CN_EDITEND's wParam).
  bool m_endedWithEnter = false;
  int m_readOnly = 0;
  int m_numberOnly = 0;
  int m_password = 0;
  wchar_t m_mask = L'*';
  int m_multiLine = 0;
  int m_charMessage = 1;
  int m_limit = 120;
  COLORREF m_editBack = 0x351806;
  int m_frameMargin = 4;
};
