#pragma once
// A tip under a field of a page that says why what the user typed became
// another value: a number past its range, a delay the keyboard cannot
// carry.  It stays until the page hides it (the next press) or shows
// another.  One balloon per window: the owner id tells the paint manager
// whose tip it is, so that another control's balloon is not taken down.
// UI thread.
#include <string>

#include "toolkit/core/Types.h"

class MControl;
class PageHost;

class FieldTip {
 public:
  FieldTip(PageHost& owner, int ownerId) : m_owner(owner), m_ownerId(ownerId) {}

  // Shows `text` under the left end of `where` (client rectangle).
  void Show(CRect where, const std::wstring& text);
  // Shows `text` under `field`.
  void ShowUnder(const MControl* field, const std::wstring& text);
  void Hide();
  // The text shown last; empty once hidden.
  const std::wstring& Text() const { return m_text; }

 private:
  PageHost& m_owner;
  int m_ownerId;
  std::wstring m_text;
};
