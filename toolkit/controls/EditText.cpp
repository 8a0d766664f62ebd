#include "toolkit/controls/EditText.h"

#include <algorithm>
#include <cwctype>

namespace {
bool IsWordChar(wchar_t c) { return std::iswalnum(static_cast<wint_t>(c)) != 0 || c == L'_'; }
}  // namespace

void EditText::SetText(const std::wstring& text) {
  m_text = Clean(text);
  if (m_numberOnly) {
    m_text.erase(std::remove_if(m_text.begin(), m_text.end(), [](wchar_t c) { return c < L'0' || c > L'9'; }),
                 m_text.end());
  }
  if (m_limit > 0 && static_cast<int>(m_text.size()) > m_limit) m_text.resize(static_cast<size_t>(m_limit));
  m_caret = m_anchor = static_cast<int>(m_text.size());
}

void EditText::SetTextAsGiven(const std::wstring& text) {
  m_text = text;
  m_caret = m_anchor = static_cast<int>(m_text.size());
}

void EditText::SetLimit(int characters) {
  m_limit = std::max(0, characters);
  if (m_limit > 0 && static_cast<int>(m_text.size()) > m_limit) {
    m_text.resize(static_cast<size_t>(m_limit));
    m_caret = std::min(m_caret, m_limit);
    m_anchor = std::min(m_anchor, m_limit);
  }
}

std::pair<int, int> EditText::GetSelection() const { return {std::min(m_caret, m_anchor), std::max(m_caret, m_anchor)}; }

std::wstring EditText::GetSelectedText() const {
  const auto [from, to] = GetSelection();
  return m_text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

void EditText::MoveCaret(int position, bool extend) {
  m_caret = std::clamp(position, 0, static_cast<int>(m_text.size()));
  if (!extend) m_anchor = m_caret;
}

void EditText::MoveLeft(bool extend, bool word) {
  if (!extend && HasSelection() && !word) {
    MoveCaret(GetSelection().first, false);
    return;
  }
  MoveCaret(word ? WordStartBefore(m_caret) : m_caret - 1, extend);
}

void EditText::MoveRight(bool extend, bool word) {
  if (!extend && HasSelection() && !word) {
    MoveCaret(GetSelection().second, false);
    return;
  }
  MoveCaret(word ? WordEndAfter(m_caret) : m_caret + 1, extend);
}

void EditText::SelectAll() {
  m_anchor = 0;
  m_caret = static_cast<int>(m_text.size());
}

void EditText::SelectWord(int position) {
  const int n = static_cast<int>(m_text.size());
  if (n == 0) return;
  position = std::clamp(position, 0, n - 1);
  const bool word = IsWordChar(m_text[static_cast<size_t>(position)]);
  int from = position, to = position + 1;
  while (from > 0 && IsWordChar(m_text[static_cast<size_t>(from - 1)]) == word) --from;
  while (to < n && IsWordChar(m_text[static_cast<size_t>(to)]) == word) ++to;
  m_anchor = from;
  m_caret = to;
}

bool EditText::Insert(const std::wstring& text) {
  m_insertCut = false;
  std::wstring clean = Clean(text);
  if (m_numberOnly && std::any_of(clean.begin(), clean.end(), [](wchar_t c) { return c < L'0' || c > L'9'; })) {
    return false;
  }
  const auto [from, to] = GetSelection();
  if (m_limit > 0) {
    const int room = std::max(0, m_limit - (static_cast<int>(m_text.size()) - (to - from)));
    if (static_cast<int>(clean.size()) > room) {
      m_insertCut = true;
      clean.resize(static_cast<size_t>(room));
    }
  }
  // Nothing to put in (an empty paste, a full field): the selection stays.
  if (clean.empty()) return false;
  m_text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), clean);
  m_caret = m_anchor = from + static_cast<int>(clean.size());
  return true;
}

bool EditText::DeleteSelection() {
  if (!HasSelection()) return false;
  const auto [from, to] = GetSelection();
  m_text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
  m_caret = m_anchor = from;
  return true;
}

bool EditText::Backspace(bool word) {
  if (DeleteSelection()) return true;
  if (m_caret == 0) return false;
  const int from = word ? WordStartBefore(m_caret) : m_caret - 1;
  m_text.erase(static_cast<size_t>(from), static_cast<size_t>(m_caret - from));
  m_caret = m_anchor = from;
  return true;
}

bool EditText::Delete(bool word) {
  if (DeleteSelection()) return true;
  const int n = static_cast<int>(m_text.size());
  if (m_caret >= n) return false;
  const int to = word ? WordEndAfter(m_caret) : m_caret + 1;
  m_text.erase(static_cast<size_t>(m_caret), static_cast<size_t>(to - m_caret));
  m_anchor = m_caret;
  return true;
}

int EditText::WordStartBefore(int position) const {
  int p = std::clamp(position, 0, static_cast<int>(m_text.size()));
  while (p > 0 && !IsWordChar(m_text[static_cast<size_t>(p - 1)])) --p;
  while (p > 0 && IsWordChar(m_text[static_cast<size_t>(p - 1)])) --p;
  return p;
}

int EditText::WordEndAfter(int position) const {
  const int n = static_cast<int>(m_text.size());
  int p = std::clamp(position, 0, n);
  while (p < n && !IsWordChar(m_text[static_cast<size_t>(p)])) ++p;
  while (p < n && IsWordChar(m_text[static_cast<size_t>(p)])) ++p;
  return p;
}

std::wstring EditText::Clean(const std::wstring& text) const {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
    if (c == L'\n' || c == L'\r' || c == L'\t') {
      out.push_back(L' ');
    } else if (c >= 0x20 && c != 0x7F) {
      out.push_back(c);
    }
  }
  return out;
}
