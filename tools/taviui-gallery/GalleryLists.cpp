#include "tools/taviui-gallery/GalleryLists.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/UiLoop.h"
#include "toolkit/controls/CRecordList.h"
#include "toolkit/controls/DListBox.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/controls/MListBox.h"
#include "toolkit/controls/MTabCtrl.h"
#include "toolkit/controls/MTabLayout.h"
#include "toolkit/controls/MenuWnd.h"
#include "toolkit/core/CScrollVertical.h"
#include "toolkit/core/ControlNotify.h"
#include "tools/taviui-gallery/ShotDialog.h"

namespace gallery {

namespace {

constexpr unsigned kListBoxId = 300;
constexpr unsigned kComboId = 301;
constexpr unsigned kRecordId = 302;
constexpr unsigned kPlainListId = 303;
constexpr unsigned kOpenTimer = 5;

const wchar_t* const kKeys[] = {L"A", L"S", L"D", L"Space", L"Left Ctrl", L"F5", L"Enter", L"Tab"};

class ListsDialog : public ShotDialog {
 public:
  explicit ListsDialog(ListsOptions options) : ShotDialog(options.screenshot), m_options(std::move(options)) {}

  void InitUI(CRect client) override {
    (void)client;
    auto* tabs = dynamic_cast<MTabCtrl*>(CreateControl(L"MTabCtrl", kListsTabId, kListsStrip, L"", 1, 1));
    if (!tabs) return;
    tabs->SetTabType(TAB_VERTICAL);
    tabs->SetTabCtrlWidth(kListsStrip.Width());
    tabs->SetTabCtrlHeight(kListsTabHeight);
    const CRect pageRect(kListsStrip.right + 10, 10, kListsWidth - 10, kListsHeight - 10);
    MTabLayout* pages[3] = {};
    for (int i = 0; i < 3; ++i) {
      pages[i] = dynamic_cast<MTabLayout*>(CreateControl(L"MTabLayout", 400 + i, pageRect, L"", 0, 1));
    }
    if (!pages[0] || !pages[1] || !pages[2]) return;

    // Page 1: profiles in a list box with icons, and a combo box.
    if (auto* list = dynamic_cast<DListBox*>(pages[0]->CreateControl(L"DListBox", kListBoxId, kListBoxRect, L"",
                                                                       1, 1))) {
      list->SetImage(L"icon/icon_circle.png", 2);
      list->SetEditImage(L"img_edit.png", 4);
      list->EnableShowEdit(1);
      for (int i = 0; i < kListBoxRows; ++i) list->AddString(L"Profile " + std::to_wstring(i + 1), 100L + i, 0);
      list->SetCurSel(2);
      list->GetScrollVertical()->SetPosition(0);
      m_list = list;
    }
    if (auto* combo = dynamic_cast<MComboBox*>(pages[0]->CreateControl(L"MComboBox", kComboId, kListsComboRect,
                                                                         L"", 1, 1))) {
      combo->SetImage(L"img_combobox.png", 4);
      const wchar_t* speeds[] = {L"Slowest", L"Slow", L"Medium", L"Fast", L"Fastest", L"Turbo", L"Off"};
      for (int i = 0; i < 7; ++i) combo->AddItem(speeds[i], i);
      combo->SetCurSel(2);
      m_combo = combo;
    }
    pages[0]->Relayout();

    // Page 2: a recorded macro at its longest.
    if (auto* record = dynamic_cast<CRecordList*>(pages[1]->CreateControl(L"CRecordList", kRecordId,
                                                                            kRecordListRect, L"", 1, 1))) {
      for (int i = 0; i < kRecordRows; ++i) {
        record->AddString(kKeys[(i / 2) % std::size(kKeys)], i % 2 == 0 ? CRecordList::kKeyDown : CRecordList::kKeyUp,
                          4 + i / 2, 10 + (i * 37) % 290);
      }
      record->SetCurSel(kRecordRows - 3);
    }
    pages[1]->Relayout();

    // Page 3: a plain list.
    if (auto* plain = dynamic_cast<MListBox*>(pages[2]->CreateControl(L"MListBox", kPlainListId,
                                                                        CRect(120, 20, 420, 300), L"", 1, 1))) {
      const wchar_t* langs[] = {L"English", L"Türkçe", L"Deutsch", L"Français", L"Español", L"Italiano"};
      for (const wchar_t* l : langs) plain->AddString(l, 0);
      plain->SetCurSel(1);
    }
    pages[2]->Relayout();

    tabs->InsertItem(1, L"Lists", L"icon/tab_home.png", pages[0], 4, 0);
    tabs->InsertItem(2, L"Record", L"icon/tab_macro.png", pages[1], 4, 0);
    tabs->InsertItem(3, L"Plain", L"icon/tab_config.png", pages[2], 4, 0);
    tabs->SetSelectItem(std::clamp(m_options.page, 0, 2));
  }

  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override {
    (void)wParam;
    (void)lParam;
    if (code == CN_RCLICK && (id == kListBoxId || id == kRecordId || id == kPlainListId)) {
      const platform::Point at = platform::GetCursorPos();
      OpenMenu(CPoint(at.x, at.y));
    }
    return 0;
  }

  long OnWindowMessage(unsigned msg, unsigned wParam, long lParam) override {
    // The menu's choice: "Rename" (id 1) renames the selected profile.
    if (msg == kListsMenuCommand) {
      if (lParam == 1 && m_list) m_list->ShowEdit();
      return 0;
    }
    return ShotDialog::OnWindowMessage(msg, wParam, lParam);
  }

  int OnTimer(unsigned id) override {
    if (id != kOpenTimer) return 0;
    KillTimer(kOpenTimer);
    if (m_options.openCombo && m_combo) m_combo->OpenPopup();
    if (m_options.openRename && m_list) m_list->ShowEdit();
    if (m_options.openMenu) OpenMenu(ClientToScreen(CPoint(300, 200)));
    return 0;
  }

 protected:
  void OnFirstPaint() override {
    if (m_options.openMenu || m_options.openCombo || m_options.openRename) SetTimer(kOpenTimer, 200);
  }

 private:
  void OpenMenu(CPoint at) {
    MenuWnd* menu = MenuWnd::New(this);
    if (!menu->Create(GetSafeHwnd(), at, kListsMenuCommand)) return;
    menu->AddMenu(L"Rename", 1);
    menu->AddMenu(L"Copy", 2);
    menu->AddMenu(L"Export", 3);
    menu->AddMenu(L"Delete", 4);
    menu->EnableItem(3, 0);
    menu->ShowModal(1);
  }

  ListsOptions m_options;
  MComboBox* m_combo = nullptr;
  DListBox* m_list = nullptr;
};

}  // namespace

int RunLists(const ListsOptions& options) {
  ListsDialog dialog(options);
  return dialog.Run(L"TaviUI gallery lists", kListsWidth, kListsHeight);
}

}  // namespace gallery
