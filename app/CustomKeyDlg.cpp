#include "app/CustomKeyDlg.h"

#include <utility>

#include "app/AppContext.h"
#include "app/CUIMessageBox.h"
#include "app/ControlAccess.h"
#include "app/Language.h"
#include "app/TextIds.h"
#include "model/NameRules.h"
#include "model/VirtualKeys.h"
#include "store/KeyAssignmentRules.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/core/CArea.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MControl.h"

namespace {

constexpr DWORD kPanelColour = 0x78500C;
constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kLabelColour = 0xFFB8C8D8;
constexpr int kFirstFunctionText = 700;
constexpr int kEmptyMacroText = 293;
constexpr int kEmptyMacroTitle = 206;

}  // namespace

CustomKeyDlg::CustomKeyDlg(KeyAssignmentRules keys, MacroRules macros, std::wstring keyName, int keyCode, int profile,
                           int type)
    : m_keys(std::move(keys)), m_macros(std::move(macros)), m_keyName(std::move(keyName)), m_keyCode(keyCode), m_profile(profile), m_type(type) {
  LoadBKImage(L"bk_prompt.png");
  SetBackMode(BACK_MODE_FRAME, 30);
}

CustomKeyDlg::~CustomKeyDlg() = default;

std::wstring CustomKeyDlg::Text(int id) const { return GetLanguageString(kLanguageSection, id); }

int CustomKeyDlg::ShowOver(MWindow& owner) {
  const DWORD style = platform::WS_POPUP | platform::WS_VISIBLE | platform::WS_CLIPSIBLINGS |
                      platform::WS_CLIPCHILDREN;
  if (!Create(owner.GetSafeHwnd(), kWindowTitle, style, platform::WS_EX_TOOLWINDOW, CRect(0, 0, kWidth, kHeight))) {
    return 2;
  }
  CenterWindow(nullptr);
  return ShowModal(platform::SW_SHOW) == 1 ? 1 : 2;
}

int CustomKeyDlg::OnInitDialog() {
  MDialog::OnInitDialog();
  BringToTop();
  EnableWndDrag(1);
  FillChoices();
  return 1;
}

void CustomKeyDlg::InitUI(CRect client) {
  SetLayeredWindow(1);
  MControl* background = CreateControl(L"CArea", kBackground, CRect(), nullptr, 1, 0);
  if (auto* area = dynamic_cast<CArea*>(background)) area->SetTransparent(50, 50, kPanelColour);
  const int titleText = m_type == kTypeMacro ? 206 : 209;
  MControl* title = CreateControl(L"MText", kTitle, CRect(), Text(titleText).c_str(), 1, 0);
  ui::SetTextColour(title, kWhite);
  ui::SetAlign(title, 0, 4);
  MControl* close = CreateControl(L"CImageButton", kClose, CRect(), nullptr, 1, 1);
  ui::SetImage(close, L"main_sysbtn_close.png", 4);
  ui::SetTip(close, Text(1));
  MControl* panel = CreateControl(L"CArea", kPanel, CRect(), nullptr, 1, 0);
  if (auto* area = dynamic_cast<CArea*>(panel)) area->SetTransparent(30, 30, kPanelColour);
  MControl* keyName = CreateControl(L"MText", kKeyName, CRect(), m_keyName.c_str(), 1, 0);
  ui::SetTextColour(keyName, kWhite);
  ui::SetAlign(keyName, 1, 4);
  MControl* label = CreateControl(L"MText", kAssignLabel, CRect(), Text(204).c_str(), 1, 0);
  ui::SetTextColour(label, kLabelColour);
  ui::SetAlign(label, 0, 4);
  for (unsigned id : {kKind, kChoices}) {
    MControl* combo = CreateControl(L"MComboBox", id, CRect(), nullptr, 1, 1);
    ui::SetImage(combo, L"img_combobox.png", 4);
  }
  if (auto* kind = dynamic_cast<MComboBox*>(GetControl(kKind))) {
    const int kindText = m_type == kTypeMacro ? 206 : m_type == 5 ? 207 : 209;
    kind->AddItem(Text(kindText), m_type);
    kind->SetCurSel(0);
  }
  // The fields of the other kinds (a typed value, modifiers, a program);
  // neither kind offered here uses them.
  MControl* value = CreateControl(L"MEdit", kValueField, CRect(), nullptr, 0, 1);
  ui::SetImage(value, L"img_edit.png", 4);
  const wchar_t* modifiers[] = {L"Shift", L"Ctrl", L"Win", L"Alt"};
  for (unsigned id = kShift; id <= kAlt; ++id) {
    MControl* check = CreateControl(L"CCheckButton", id, CRect(), modifiers[id - kShift], 0, 1);
    ui::SetTextColour(check, kWhite);
  }
  MControl* open = CreateControl(L"CImageButton", kOpenFile, CRect(), nullptr, 0, 1);
  ui::SetImage(open, L"btn_openfile.png", 4);
  ui::SetTip(open, Text(218));
  MControl* store = CreateControl(L"MButton", kStore, CRect(), Text(TextId::ButtonStore).c_str(), 1, 1);
  ui::SetImage(store, L"btn_apply.png", 4);
  ui::SetTextColour(store, kWhite);
  UISize(client);
}

void CustomKeyDlg::UISize(CRect client) {
  const int r = client.right;
  const int b = client.bottom;
  ui::Place(GetControl(kBackground), CRect(0, 0, r, b));
  ui::Place(GetControl(kTitle), CRect(24, 12, r - 60, 44));
  ui::Place(GetControl(kClose), CRect(r - 46, 12, r - 16, 42));
  ui::Place(GetControl(kPanel), CRect(20, 52, r - 20, b - 20));
  ui::Place(GetControl(kKeyName), CRect(40, 66, r - 40, 100));
  ui::Place(GetControl(kAssignLabel), CRect(60, 120, 200, 158));
  ui::Place(GetControl(kKind), CRect(200, 120, r - 60, 158));
  ui::Place(GetControl(kChoices), CRect(200, 172, r - 60, 210));
  ui::Place(GetControl(kValueField), CRect(200, 172, r - 60, 210));
  for (unsigned id = kShift; id <= kAlt; ++id) {
    const int left = 200 + static_cast<int>(id - kShift) * 90;
    ui::Place(GetControl(id), CRect(left, 222, left + 84, 250));
  }
  ui::Place(GetControl(kOpenFile), CRect(r - 56, 176, r - 26, 206));
  ui::Place(GetControl(kStore), CRect(r / 2 - 80, b - 82, r / 2 + 80, b - 44));
}

void CustomKeyDlg::FillChoices() {
  auto* choices = dynamic_cast<MComboBox*>(GetControl(kChoices));
  if (!choices) return;
  choices->DelAllItems();
  if (m_type == kTypeMacro) {
    for (const Macro& macro : m_macros.LoadMacros()) choices->AddItem(m_macros.DisplayName(macro), macro.macro_id);
  } else {
    for (int number = 1; number <= kShortcutCount; ++number) {
      choices->AddItem(Text(kFirstFunctionText + number), number);
    }
  }
  if (choices->GetItemCount() > 0) choices->SetCurSel(0);
  for (unsigned id = kValueField; id <= kOpenFile; ++id) ui::Show(GetControl(id), false);
  ui::Show(choices, true);
}

bool CustomKeyDlg::StoreChoice() {
  auto* choices = dynamic_cast<MComboBox*>(GetControl(kChoices));
  const int index = choices ? choices->GetCurSel() : -1;
  if (index < 0) {
    // No macro to choose: as good as an empty one.
    if (m_type == kTypeMacro) {
      ShowMessageBox(this, Text(kEmptyMacroText), Text(kEmptyMacroTitle), CUIMessageBox::kStyleOk);
    }
    return false;
  }
  const int value = static_cast<int>(choices->GetItemData(index));
  const std::wstring text = choices->GetItemText(index);
  const RuleResult stored = m_type == kTypeMacro ? m_keys.AssignMacro(m_profile, m_keyCode, value, text)
                                                 : m_keys.AssignShortcut(m_profile, m_keyCode, value, text);
  if (!stored.Ok()) {
    if (stored.outcome == RuleOutcome::Refused && stored.textId) {
      ShowMessageBox(this, Text(stored.textId), Text(stored.titleId), CUIMessageBox::kStyleOk);
    }
    return false;
  }
  DoOK();
  return true;
}

long CustomKeyDlg::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  (void)wParam;
  (void)lParam;
  if (code != CN_CLICK) return 0;
  if (id == kStore) StoreChoice();
  if (id == kClose) DoCancel();
  return 0;
}

long CustomKeyDlg::OnWindowMessage(unsigned msg, unsigned wParam, long lParam) {
  if (msg == platform::WM_SHOWWINDOW && wParam == 1) SetFocus();
  if (msg == platform::WM_KEYDOWN) {
    if (static_cast<int>(wParam) == VirtualKey::Return) {
      StoreChoice();
      return 0;
    }
    if (static_cast<int>(wParam) == VirtualKey::Escape) {
      DoCancel();
      return 0;
    }
  }
  return MDialog::OnWindowMessage(msg, wParam, lParam);
}
