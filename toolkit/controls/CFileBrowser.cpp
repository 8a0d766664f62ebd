#include "toolkit/controls/CFileBrowser.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/VirtualKeys.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/Manager.h"

namespace fs = std::filesystem;

namespace {

// The skin's colours.
constexpr ARGB kBack = 0xFF090D13;
constexpr ARGB kPanel = 0xFF101823;
constexpr ARGB kLine = 0xFF2C3B4E;
constexpr ARGB kEditBack = 0xFF061835;
constexpr ARGB kAccent = 0xFF10A8FD;
constexpr ARGB kAccentDark = 0xFF08304A;
constexpr ARGB kText = 0xFFE8EEF5;
constexpr ARGB kMuted = 0xFF8A99AB;
constexpr ARGB kFolderIcon = 0xFFE8B04A;
constexpr ARGB kFileIcon = 0xFF6FD0FF;

constexpr int kPad = 16;
constexpr int kTitleHeight = 40;
constexpr int kPathTop = 50;
constexpr int kPathHeight = 28;
constexpr int kListTop = 88;
constexpr int kRowHeight = 26;
constexpr int kBottomBlock = 104;  // name row and button row below the list
constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 32;

TextFont Font(int size, int style = kFontStyleRegular) { return {Manager::GetFontName(), size, style}; }

TextFormat Middle(TextAlign horizontal = TextAlign::Near) {
  TextFormat format;
  format.horizontal = horizontal;
  format.vertical = TextAlign::Center;
  format.ellipsis = true;
  return format;
}

void Frame(Canvas& dc, CRect r, ARGB colour) {
  dc.FillRect(CRect(r.left, r.top, r.right, r.top + 1), colour);
  dc.FillRect(CRect(r.left, r.bottom - 1, r.right, r.bottom), colour);
  dc.FillRect(CRect(r.left, r.top, r.left + 1, r.bottom), colour);
  dc.FillRect(CRect(r.right - 1, r.top, r.right, r.bottom), colour);
}

// A small folder or document sign in front of a row.
void EntryIcon(Canvas& dc, int x, int y, bool folder) {
  if (folder) {
    dc.FillRect(CRect(x, y + 2, x + 7, y + 5), kFolderIcon);
    dc.FillRect(CRect(x, y + 4, x + 16, y + 14), kFolderIcon);
  } else {
    dc.FillRect(CRect(x + 2, y, x + 14, y + 16), kFileIcon);
    dc.FillRect(CRect(x + 4, y + 5, x + 12, y + 6), kPanel);
    dc.FillRect(CRect(x + 4, y + 8, x + 12, y + 9), kPanel);
    dc.FillRect(CRect(x + 4, y + 11, x + 10, y + 12), kPanel);
  }
}

std::wstring Replace(std::wstring pattern, const std::wstring& value) {
  const size_t at = pattern.find(L"%s");
  if (at != std::wstring::npos) pattern.replace(at, 2, value);
  return pattern;
}

}  // namespace

CFileBrowser::CFileBrowser(MObject* parent, unsigned id, CRect rect, Mode mode, std::wstring pattern,
                           FileDialogTexts texts)
    : MControl(parent, id, rect, 1, 1, 1), m_mode(mode), m_listing(std::move(pattern)), m_texts(std::move(texts)) {
  m_dblClk = 1;
  // The field starts after its label, however long the language makes it.
  const double label = Canvas::MeasureText(m_texts.nameLabel, Font(14), Middle()).logicalWidth;
  m_labelWidth = std::max(54, static_cast<int>(label + 0.999) + 16);
}

bool CFileBrowser::OpenFolder(const std::wstring& folder) {
  const bool ok = m_listing.Open(folder);
  m_first = 0;
  m_hoverRow = -1;
  Redraw();
  return ok;
}

void CFileBrowser::SetName(const std::wstring& name) {
  m_listing.SetName(name);
  m_caret = name.size();
  Redraw();
}

CRect CFileBrowser::CloseButtonRect() const {
  return CRect(m_rect.right - 44, m_rect.top + 4, m_rect.right - 8, m_rect.top + kTitleHeight - 4);
}
CRect CFileBrowser::UpButtonRect() const {
  return CRect(m_rect.left + kPad, m_rect.top + kPathTop, m_rect.left + kPad + kPathHeight,
               m_rect.top + kPathTop + kPathHeight);
}
CRect CFileBrowser::ListRect() const {
  return CRect(m_rect.left + kPad, m_rect.top + kListTop, m_rect.right - kPad, m_rect.bottom - kBottomBlock);
}
int CFileBrowser::VisibleRows() const { return std::max(1, (ListRect().Height() - 2) / kRowHeight); }
CRect CFileBrowser::RowRect(int index) const {
  if (index < m_first || index >= m_first + VisibleRows() ||
      index >= static_cast<int>(m_listing.Entries().size())) {
    return {};
  }
  const CRect list = ListRect();
  const int top = list.top + 1 + (index - m_first) * kRowHeight;
  return CRect(list.left + 1, top, list.right - 1, top + kRowHeight);
}
CRect CFileBrowser::NameFieldRect() const {
  const int top = m_rect.bottom - kBottomBlock + 12;
  return CRect(m_rect.left + kPad + m_labelWidth, top, m_rect.right - kPad, top + 30);
}
CRect CFileBrowser::CancelButtonRect() const {
  const int top = m_rect.bottom - kPad - kButtonHeight;
  return CRect(m_rect.right - kPad - kButtonWidth, top, m_rect.right - kPad, top + kButtonHeight);
}
CRect CFileBrowser::AcceptButtonRect() const {
  const CRect cancel = CancelButtonRect();
  return CRect(cancel.left - 12 - kButtonWidth, cancel.top, cancel.left - 12, cancel.bottom);
}

CFileBrowser::Part CFileBrowser::PartAt(CPoint point, int* row) const {
  if (CloseButtonRect().PtInRect(point)) return Part::Close;
  if (AcceptButtonRect().PtInRect(point)) return Part::Accept;
  if (CancelButtonRect().PtInRect(point)) return Part::Cancel;
  if (m_asking) return Part::None;
  if (UpButtonRect().PtInRect(point)) return Part::Up;
  if (NameFieldRect().PtInRect(point)) return Part::Name;
  const int count = static_cast<int>(m_listing.Entries().size());
  for (int i = m_first; i < std::min(count, m_first + VisibleRows()); ++i) {
    if (RowRect(i).PtInRect(point)) {
      if (row) *row = i;
      return Part::Row;
    }
  }
  return Part::None;
}

void CFileBrowser::Redraw() { UpdateControl(1); }

void CFileBrowser::Finish(unsigned result) {
  if (m_done) return;
  m_done = true;
  SendMessageW(CN_CLICK, result, 0);
}

void CFileBrowser::Accept() {
  if (m_asking) {
    Finish(kFileBrowserAccepted);
    return;
  }
  const std::wstring path = m_listing.ResolvedPath();
  if (path.empty()) return;
  std::error_code error;
  if (fs::is_directory(path, error)) {
    // A typed folder name is entered, as a double click would.
    if (m_listing.Open(path)) {
      SetName(L"");
      m_first = 0;
    }
    Redraw();
    return;
  }
  const bool exists = fs::is_regular_file(path, error);
  if (m_mode == Mode::Open && !exists) return;
  if (m_mode == Mode::Save && fs::exists(path, error) && !exists) return;
  m_chosen = path;
  if (m_mode == Mode::Save && exists) {
    m_asking = true;
    Redraw();
    return;
  }
  Finish(kFileBrowserAccepted);
}

void CFileBrowser::GoUp() {
  if (m_listing.GoUp()) {
    m_first = 0;
    KeepSelectionInView();
  }
  Redraw();
}

void CFileBrowser::EnterSelected() {
  if (m_listing.EnterSelected()) m_first = 0;
  Redraw();
}

void CFileBrowser::Select(int index) {
  m_listing.Select(index);
  m_caret = m_listing.Name().size();
  KeepSelectionInView();
  Redraw();
}

void CFileBrowser::KeepSelectionInView() {
  const int selected = m_listing.Selected();
  const int count = static_cast<int>(m_listing.Entries().size());
  if (selected >= 0) {
    if (selected < m_first) m_first = selected;
    if (selected >= m_first + VisibleRows()) m_first = selected - VisibleRows() + 1;
  }
  m_first = std::clamp(m_first, 0, std::max(0, count - VisibleRows()));
}

int CFileBrowser::Key(unsigned vk, bool alt) {
  if (m_done) return 0;
  if (m_asking) {
    if (vk == VirtualKey::Return) Finish(kFileBrowserAccepted);
    if (vk == VirtualKey::Escape) {
      m_asking = false;
      m_chosen.clear();
      Redraw();
    }
    return 1;
  }
  const int page = VisibleRows();
  const int count = static_cast<int>(m_listing.Entries().size());
  std::wstring name = m_listing.Name();
  switch (vk) {
    case VirtualKey::Escape: Finish(kFileBrowserCancelled); return 1;
    case VirtualKey::Return:
      if (m_listHasKeys && m_listing.Selected() >= 0 && m_listing.Entries()[m_listing.Selected()].folder) {
        EnterSelected();
      } else {
        Accept();
      }
      return 1;
    case VirtualKey::Up:
      if (alt) {
        GoUp();
        return 1;
      }
      m_listHasKeys = true;
      Select(m_listing.Selected() < 0 ? 0 : m_listing.Selected() - 1);
      return 1;
    case VirtualKey::Down:
      m_listHasKeys = true;
      Select(m_listing.Selected() < 0 ? 0 : m_listing.Selected() + 1);
      return 1;
    case VirtualKey::Prior: m_listHasKeys = true; Select(std::max(0, m_listing.Selected() - page)); return 1;
    case VirtualKey::Next: m_listHasKeys = true; Select(m_listing.Selected() + page); return 1;
    case VirtualKey::Home:
    case VirtualKey::End:
      if (m_listHasKeys) {
        Select(vk == VirtualKey::Home ? 0 : count - 1);
      } else {
        m_caret = vk == VirtualKey::Home ? 0 : name.size();
        Redraw();
      }
      return 1;
    case VirtualKey::Left:
      m_listHasKeys = false;
      if (m_caret > 0) --m_caret;
      Redraw();
      return 1;
    case VirtualKey::Right:
      m_listHasKeys = false;
      m_caret = std::min(name.size(), m_caret + 1);
      Redraw();
      return 1;
    case VirtualKey::Back:
      if (m_listHasKeys || name.empty()) {
        GoUp();
      } else if (m_caret > 0) {
        name.erase(--m_caret, 1);
        m_listing.SetName(name);
        Redraw();
      }
      return 1;
    case VirtualKey::Delete:
      m_listHasKeys = false;
      if (m_caret < name.size()) {
        name.erase(m_caret, 1);
        m_listing.SetName(name);
        Redraw();
      }
      return 1;
    default: return 0;
  }
}

int CFileBrowser::Char(wchar_t character) {
  if (m_done || m_asking || character < 0x20 || character == 0x7F) return 0;
  std::wstring name = m_listing.Name();
  m_caret = std::min(m_caret, name.size());
  name.insert(m_caret++, 1, character);
  m_listing.SetName(name);
  m_listHasKeys = false;
  Redraw();
  return 1;
}

int CFileBrowser::OnControlMouseMove(unsigned, CPoint point) {
  int row = -1;
  const Part part = PartAt(point, &row);
  if (part != m_hover || row != m_hoverRow) {
    m_hover = part;
    m_hoverRow = row;
    Redraw();
  }
  return 1;
}

int CFileBrowser::OnControlLButtonDown(unsigned, CPoint point) {
  int row = -1;
  m_pressed = PartAt(point, &row);
  if (m_pressed == Part::Row) {
    m_listHasKeys = true;
    Select(row);
  } else if (m_pressed == Part::Name) {
    m_listHasKeys = false;
    m_caret = m_listing.Name().size();
    Redraw();
  }
  return 1;
}

int CFileBrowser::OnControlLButtonUp(unsigned, CPoint point) {
  const Part pressed = m_pressed;
  m_pressed = Part::None;
  if (PartAt(point, nullptr) != pressed) return 1;
  ClickPart(pressed);
  return 1;
}

void CFileBrowser::ClickPart(Part part) {
  switch (part) {
    case Part::Up: GoUp(); break;
    case Part::Close: Finish(kFileBrowserCancelled); break;
    case Part::Accept:
      m_listHasKeys = false;
      Accept();
      break;
    case Part::Cancel:
      if (m_asking) {
        m_asking = false;
        m_chosen.clear();
        Redraw();
      } else {
        Finish(kFileBrowserCancelled);
      }
      break;
    default: break;
  }
}

namespace {
// The parts Tab visits, in reading order: the close cross in the title,
// the up button, the list, the name field, then accept and cancel.
constexpr int kStopCount = 6;
}  // namespace

CFileBrowser::Part CFileBrowser::StopPart(int stop) {
  constexpr Part parts[kStopCount] = {Part::Close, Part::Up, Part::Row, Part::Name, Part::Accept, Part::Cancel};
  return stop >= 0 && stop < kStopCount ? parts[stop] : Part::None;
}

int CFileBrowser::GetFocusStopCount() const { return kStopCount; }

void CFileBrowser::SetFocusStop(int stop) {
  m_focusStop = stop;
  // The list and the name field share the arrows and Enter: whichever has
  // the focus has them.
  if (StopPart(stop) == Part::Row) m_listHasKeys = true;
  if (StopPart(stop) == Part::Name) m_listHasKeys = false;
  Redraw();
}

CRect CFileBrowser::GetFocusMarkRect() const {
  switch (StopPart(m_focusStop)) {
    case Part::Close: return CloseButtonRect();
    case Part::Up: return m_asking ? CRect() : UpButtonRect();
    case Part::Row: return m_asking ? CRect() : ListRect();
    case Part::Name: return m_asking ? CRect() : NameFieldRect();
    case Part::Accept: return AcceptButtonRect();
    case Part::Cancel: return CancelButtonRect();
    default: return m_rect;
  }
}

int CFileBrowser::OnFocusKey(unsigned vk, unsigned modifiers) {
  if (m_done || modifiers != 0) return 0;
  const Part part = StopPart(m_focusStop);
  // The list and the name field take their keys through Key, as before.
  if (part == Part::Row || part == Part::Name) return 0;
  if (vk != static_cast<unsigned>(VirtualKey::Return) && vk != static_cast<unsigned>(VirtualKey::Space)) return 0;
  if (m_asking && part == Part::Up) return 0;
  if (part == Part::Accept) m_listHasKeys = false;
  ClickPart(part);
  return 1;
}

int CFileBrowser::OnControlLButtonDblClk(unsigned flags, CPoint point) {
  int row = -1;
  // The second press of a quick pair on a button is a press like any other.
  if (PartAt(point, &row) != Part::Row) return OnControlLButtonDown(flags, point);
  Select(row);
  if (m_listing.Entries()[row].folder) {
    EnterSelected();
  } else {
    m_listHasKeys = false;
    Accept();
  }
  return 1;
}

int CFileBrowser::OnControlScroll(int, unsigned down, CPoint point) {
  if (!ListRect().PtInRect(point)) return 0;
  const int count = static_cast<int>(m_listing.Entries().size());
  m_first = std::clamp(m_first + (down ? 3 : -3), 0, std::max(0, count - VisibleRows()));
  Redraw();
  return 1;
}

void CFileBrowser::DrawButton(Canvas& dc, CRect rect, const std::wstring& text, bool primary, bool hot) const {
  dc.FillRect(rect, primary ? (hot ? 0xFF36B8FF : kAccent) : (hot ? 0xFF223044 : kPanel));
  Frame(dc, rect, primary ? kAccent : kLine);
  dc.DrawText(text, rect, Font(14, kFontStyleBold), Middle(TextAlign::Center), primary ? 0xFF05080C : kText);
}

void CFileBrowser::DrawControl(Canvas& dc, CRect clip) {
  (void)clip;
  const CRect r = m_rect;
  dc.FillRect(r, kBack);
  Frame(dc, r, kLine);

  // Title strip with the close cross.
  dc.FillRect(CRect(r.left + 1, r.top + 1, r.right - 1, r.top + kTitleHeight), kPanel);
  dc.FillRect(CRect(r.left + 1, r.top + kTitleHeight, r.right - 1, r.top + kTitleHeight + 1), kAccentDark);
  dc.DrawText(m_texts.title, CRect(r.left + kPad, r.top, r.right - 60, r.top + kTitleHeight), Font(16, kFontStyleBold),
              Middle(), kText);
  const CRect close = CloseButtonRect();
  if (m_hover == Part::Close) dc.FillRect(close, 0xFFE8474F);
  dc.DrawText(L"\u2715", close, Font(16), Middle(TextAlign::Center), kText);

  // The folder line.
  const CRect up = UpButtonRect();
  dc.FillRect(up, m_hover == Part::Up ? 0xFF223044 : kPanel);
  Frame(dc, up, kLine);
  dc.DrawText(L"\u2191", up, Font(16, kFontStyleBold), Middle(TextAlign::Center), kText);
  dc.DrawText(m_listing.Folder(), CRect(up.right + 10, up.top, r.right - kPad, up.bottom), Font(14), Middle(), kMuted);

  // The entries.
  const CRect list = ListRect();
  dc.FillRect(list, kPanel);
  Frame(dc, list, kLine);
  const auto& entries = m_listing.Entries();
  const int last = std::min(static_cast<int>(entries.size()), m_first + VisibleRows());
  for (int i = m_first; i < last; ++i) {
    const CRect row = RowRect(i);
    if (i == m_listing.Selected()) {
      dc.FillRect(row, m_listHasKeys ? kAccentDark : 0xFF14283C);
      dc.FillRect(CRect(row.left, row.top, row.left + 3, row.bottom), kAccent);
    } else if (i == m_hoverRow && m_hover == Part::Row) {
      dc.FillRect(row, 0xFF172232);
    }
    EntryIcon(dc, row.left + 10, row.top + (kRowHeight - 16) / 2, entries[i].folder);
    dc.DrawText(entries[i].name, CRect(row.left + 36, row.top, row.right - 8, row.bottom), Font(14), Middle(), kText);
  }
  // A thin bar shows where the view stands in a long folder.
  const int count = static_cast<int>(entries.size());
  if (count > VisibleRows()) {
    const int track = list.Height() - 4;
    const int thumb = std::max(20, track * VisibleRows() / count);
    const int top = list.top + 2 + (track - thumb) * m_first / std::max(1, count - VisibleRows());
    dc.FillRect(CRect(list.right - 6, top, list.right - 2, top + thumb), kLine);
  }

  const CRect field = NameFieldRect();
  if (m_asking) {
    const std::wstring name = fs::path(m_chosen).filename().wstring();
    TextFormat format = Middle();
    format.singleLine = false;
    format.wrap = true;
    dc.DrawText(Replace(m_texts.replaceQuestion, name), CRect(r.left + kPad, field.top - 4, r.right - kPad, field.bottom + 4),
                Font(14, kFontStyleBold), format, 0xFFFF8A1F);
    DrawButton(dc, AcceptButtonRect(), m_texts.yes, true, m_hover == Part::Accept);
    DrawButton(dc, CancelButtonRect(), m_texts.no, false, m_hover == Part::Cancel);
    return;
  }

  // The name field with its caret.
  dc.DrawText(m_texts.nameLabel, CRect(r.left + kPad, field.top, field.left - 8, field.bottom), Font(14), Middle(),
              kMuted);
  dc.FillRect(field, kEditBack);
  Frame(dc, field, m_listHasKeys ? kLine : kAccent);
  const CRect textRect(field.left + 8, field.top, field.right - 8, field.bottom);
  const std::wstring& name = m_listing.Name();
  dc.PushClip(textRect);
  TextFormat plain = Middle();
  plain.ellipsis = false;
  dc.DrawText(name, textRect, Font(14), plain, kText);
  if (!m_listHasKeys) {
    const double before =
        Canvas::MeasureText(name.substr(0, std::min(m_caret, name.size())), Font(14), plain).logicalWidth;
    const int x = textRect.left + static_cast<int>(before + 0.5);
    dc.FillRect(CRect(x, field.top + 6, x + 1, field.bottom - 6), kText);
  }
  dc.PopClip();

  DrawButton(dc, AcceptButtonRect(), m_texts.accept, true, m_hover == Part::Accept);
  DrawButton(dc, CancelButtonRect(), m_texts.cancel, false, m_hover == Part::Cancel);
}
