#pragma once
// The text of a one-line edit field with its caret and selection, and the
// editing rules the field keeps: a length limit, digits only, and no line
// breaks.  Positions count characters (code points) from 0 to the length;
// the selection runs between the anchor and the caret.
// Thread-safety: a plain value; one thread at a time.
#include <string>
#include <utility>

class EditText {
 public:
  const std::wstring& GetText() const { return m_text; }
  // Replaces the whole text (filtered and cut to the limit); the caret goes
  // to the end with nothing selected.
  void SetText(const std::wstring& text);
  // Replaces the whole text exactly as given, neither filtered nor cut (a
  // text the user has not touched stays as it was); what is typed after
  // keeps the rules, so nothing can be added while it is over the limit.
  void SetTextAsGiven(const std::wstring& text);

  // 0 = no limit.  A shorter limit cuts a longer text at once.
  void SetLimit(int characters);
  int GetLimit() const { return m_limit; }
  void SetNumberOnly(bool on) { m_numberOnly = on; }
  bool IsNumberOnly() const { return m_numberOnly; }

  int GetCaret() const { return m_caret; }
  int GetAnchor() const { return m_anchor; }
  bool HasSelection() const { return m_caret != m_anchor; }
  // First and one-past-last selected position.
  std::pair<int, int> GetSelection() const;
  std::wstring GetSelectedText() const;

  // Moves the caret; with extend the anchor stays (Shift held).
  void MoveCaret(int position, bool extend);
  // One character, or with word to the next word boundary.  Without
  // extend, a selection collapses to its near edge first.
  void MoveLeft(bool extend, bool word);
  void MoveRight(bool extend, bool word);
  void MoveHome(bool extend) { MoveCaret(0, extend); }
  void MoveEnd(bool extend) { MoveCaret(static_cast<int>(m_text.size()), extend); }
  void SelectAll();
  // The word (run of letters and digits) or the run of other characters at
  // the position.
  void SelectWord(int position);

  // Each returns true when the text changed.
  // Replaces the selection with the text: line breaks become spaces, other
  // control characters go, the rest is cut to the limit.  Digits-only
  // fields refuse a text holding anything else.
  bool Insert(const std::wstring& text);
  // True when the last Insert left out characters for the limit (typing
  // into a full field, a paste cut short).
  bool InsertWasCut() const { return m_insertCut; }
  bool Backspace(bool word);
  bool Delete(bool word);
  bool DeleteSelection();

 private:
  int WordStartBefore(int position) const;
  int WordEndAfter(int position) const;
  std::wstring Clean(const std::wstring& text) const;

  std::wstring m_text;
  int m_caret = 0;
  int m_anchor = 0;
  int m_limit = 0;
  bool m_numberOnly = false;
  bool m_insertCut = false;
};
