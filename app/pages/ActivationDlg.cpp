#include "app/pages/ActivationDlg.h"

#include <utility>

#include "app/AppContext.h"
#include "app/CUIMessageBox.h"
#include "app/ControlAccess.h"
#include "app/FocusFeedText.h"
#include "app/Language.h"
#include "model/VirtualKeys.h"
#include "platform/FocusWatcher.h"
#include "store/ActivationRules.h"
#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/DListBox.h"
#include "toolkit/controls/MEdit.h"
#include "toolkit/controls/MText.h"
#include "toolkit/core/CArea.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MControl.h"
#include "toolkit/core/MPanel.h"

namespace {

constexpr DWORD kPanelColour = 0x78500C;
constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kLabelColour = 0xFFB8C8D8;
constexpr ARGB kNoteColour = 0xFFFFC857;

constexpr int kOpenProgramsText = 1301;
constexpr int kFieldText = 1302;
constexpr int kAddText = 1303;
constexpr int kRemoveText = 1304;
constexpr int kOnText = 1305;
constexpr int kDefaultText = 1306;
constexpr int kCloseText = 1307;
constexpr int kNotAvailableText = 1308;
constexpr int kHeadingText = 1314;
constexpr int kOffText = 1317;
constexpr int kNoProgramsText = 1318;

DListBox* AsList(MControl* control) { return dynamic_cast<DListBox*>(control); }

}  // namespace

ActivationDlg::ActivationDlg(ActivationRules rules, int profile, std::wstring profileName,
                             const platform::FocusWatcher* watcher, FocusFeed feed)
    : m_activation(std::move(rules)),
      m_profile(profile),
      m_profileName(std::move(profileName)),
      m_watcher(watcher),
      m_feed(feed) {
  LoadBKImage(L"bk_prompt.png");
  SetBackMode(BACK_MODE_FRAME, 30);
}

namespace {

// UI thread only; the dialog is modal, so at most one is shown.
ActivationDlg* g_shown = nullptr;

}  // namespace

ActivationDlg::~ActivationDlg() {
  if (g_shown == this) g_shown = nullptr;
}

ActivationDlg* ActivationDlg::Shown() { return g_shown; }

void ActivationDlg::ShowStored() {
  const std::wstring chosen = SelectedRule();
  m_selectedRule = -1;
  const std::vector<ActivationRule> stored = m_activation.ListOf(m_profile);
  for (size_t i = 0; i < stored.size(); ++i) {
    if (!chosen.empty() && stored[i].application == chosen) m_selectedRule = static_cast<int>(i);
  }
  FillRules();
  if (auto* check = dynamic_cast<CCheckButton*>(Control(kDefault))) {
    check->SetCheck(m_activation.DefaultProfile() == m_profile ? 1 : 0);
  }
}

std::wstring ActivationDlg::Text(int id) const { return GetLanguageString(kLanguageSection, id); }

bool ActivationDlg::ShowOver(MWindow& owner) {
  const DWORD style = platform::WS_POPUP | platform::WS_VISIBLE | platform::WS_CLIPSIBLINGS |
                      platform::WS_CLIPCHILDREN;
  if (!Create(owner.GetSafeHwnd(), kWindowTitle, style, platform::WS_EX_TOOLWINDOW, CRect(0, 0, kWidth, kHeight))) {
    return false;
  }
  CenterWindow(nullptr);
  ActivationDlg* const before = g_shown;
  g_shown = this;
  ShowModal(platform::SW_SHOW);
  g_shown = before;
  return m_changed;
}

int ActivationDlg::OnInitDialog() {
  MDialog::OnInitDialog();
  BringToTop();
  EnableWndDrag(1);
  FillRules();
  FillOpenPrograms();
  return 1;
}

void ActivationDlg::InitUI(CRect client) {
  SetLayeredWindow(1);
  MControl* background = CreateControl(L"CArea", kBackground, CRect(), nullptr, 1, 0);
  if (auto* area = dynamic_cast<CArea*>(background)) area->SetTransparent(50, 50, kPanelColour);
  // The lists draw themselves only inside a panel, as on the pages; the
  // other controls join them there so that Tab walks them in one order.
  MControl* panel = CreateControl(L"MTabLayout", kPanel, CRect(), nullptr, 1, 1);
  const auto make = [panel](const wchar_t* className, unsigned id, const wchar_t* title, int visible, int enabled) {
    return ui::CreateIn(panel, className, id, CRect(), title, visible, enabled);
  };
  std::wstring heading = Text(kHeadingText);
  if (const size_t at = heading.find(L"%1"); at != std::wstring::npos) heading.replace(at, 2, m_profileName);
  MControl* title = make(L"MText", kTitle, heading.c_str(), 1, 0);
  ui::SetTextColour(title, kWhite);
  ui::SetAlign(title, 0, 4);
  MControl* closeIcon = make(L"CImageButton", kCloseIcon, nullptr, 1, 1);
  ui::SetImage(closeIcon, L"main_sysbtn_close.png", 4);
  ui::SetTip(closeIcon, Text(1));
  // The close icon is for the pointer; the Close button below is the
  // keyboard's way out (besides Escape).
  if (closeIcon) closeIcon->SetTabStop(0);

  const struct {
    unsigned id;
    int text;
  } labels[] = {{kFieldLabel, kFieldText}, {kOpenLabel, kOpenProgramsText}};
  for (const auto& label : labels) {
    MControl* text = make(L"MText", label.id, Text(label.text).c_str(), 1, 0);
    ui::SetTextColour(text, kLabelColour);
    ui::SetAlign(text, 0, 4);
  }
  // In the order Tab visits them: the field and its button, the rules and
  // what works on them, the open programs, the default, Close.
  MControl* field = make(L"MEdit", kProgramField, nullptr, 1, 1);
  ui::SetImage(field, L"img_edit.png", 4);
  const struct {
    unsigned id;
    const wchar_t* className;
    int text;
  } controls[] = {{kAdd, L"MButton", kAddText},           {kRuleList, L"DListBox", 0},
                  {kRemove, L"MButton", kRemoveText},     {kEnabled, L"CCheckButton", kOnText},
                  {kOpenList, L"DListBox", 0},            {kDefault, L"CCheckButton", kDefaultText},
                  {kClose, L"MButton", kCloseText}};
  for (const auto& spec : controls) {
    MControl* control = make(spec.className, spec.id, spec.text ? Text(spec.text).c_str() : nullptr, 1, 1);
    ui::SetTextColour(control, kWhite);
    if (std::wstring(spec.className) == L"MButton") ui::SetImage(control, L"btn_apply.png", 4);
    if (std::wstring(spec.className) == L"CCheckButton") ui::SetImage(control, L"btn_checkbox.png", 8);
    if (DListBox* list = AsList(control)) {
      list->SetImage(L"icon/icon_circle.png", 2);
      list->SetItemHeight(28);
    }
  }
  MControl* note = make(L"MText", kNote, Text(kNotAvailableText).c_str(), m_feed == FocusFeed::None ? 1 : 0, 0);
  if (auto* text = dynamic_cast<MText*>(note)) text->EnableMultiLine(1);
  ui::SetTextColour(note, kNoteColour);
  ui::SetAlign(note, 0, 0);
  MControl* feedLine = make(L"MText", kFeedLine, FollowingThroughText(m_feed).c_str(), 1, 0);
  ui::SetTextColour(feedLine, kLabelColour);
  ui::SetAlign(feedLine, 0, 4);
  const std::wstring hint = ShellExtensionHint(m_feed);
  MControl* hintText = make(L"MText", kShellHint, hint.c_str(), hint.empty() ? 0 : 1, 0);
  if (auto* text = dynamic_cast<MText*>(hintText)) text->EnableMultiLine(1);
  ui::SetTextColour(hintText, kNoteColour);
  ui::SetAlign(hintText, 0, 0);
  if (auto* check = dynamic_cast<CCheckButton*>(Control(kDefault))) {
    check->SetCheck(m_activation.DefaultProfile() == m_profile ? 1 : 0);
  }
  UISize(client);
}

void ActivationDlg::UISize(CRect client) {
  const int r = client.right;
  const int b = client.bottom;
  const int middle = r / 2;
  ui::Place(Control(kBackground), CRect(0, 0, r, b));
  ui::Place(Control(kPanel), CRect(0, 0, r, b));
  ui::Place(Control(kTitle), CRect(24, 12, r - 60, 44));
  ui::Place(Control(kCloseIcon), CRect(r - 46, 12, r - 16, 42));
  ui::Place(Control(kFieldLabel), CRect(24, 56, middle - 12, 80));
  ui::Place(Control(kProgramField), CRect(24, 84, middle - 110, 116));
  ui::Place(Control(kAdd), CRect(middle - 100, 84, middle - 12, 116));
  ui::Place(Control(kRuleList), CRect(24, 128, middle - 12, 312));
  ui::Place(Control(kRemove), CRect(24, 322, 134, 354));
  ui::Place(Control(kEnabled), CRect(150, 324, middle - 12, 352));
  ui::Place(Control(kOpenLabel), CRect(middle + 12, 56, r - 24, 80));
  ui::Place(Control(kOpenList), CRect(middle + 12, 84, r - 24, 312));
  ui::Place(Control(kNote), CRect(middle + 12, 318, r - 24, 362));
  ui::Place(Control(kDefault), CRect(24, 370, r - 24, 398));
  ui::Place(Control(kFeedLine), CRect(24, 404, r - 24, 428));
  ui::Place(Control(kShellHint), CRect(24, 430, r - 24, b - 60));
  ui::Place(Control(kClose), CRect(middle - 70, b - 56, middle + 70, b - 20));
  if (MPanel* panel = ui::AsPanel(Control(kPanel))) panel->Relayout();
}

MControl* ActivationDlg::Control(unsigned id) {
  if (MControl* found = GetControl(id)) return found;
  MControl* panel = GetControl(kPanel);
  return panel ? panel->GetControl(id) : nullptr;
}

void ActivationDlg::FillRules() {
  m_rules.clear();
  m_enabled.clear();
  for (const ActivationRule& rule : m_activation.ListOf(m_profile)) {
    m_rules.push_back(rule.application);
    m_enabled.push_back(rule.enabled);
  }
  DListBox* list = AsList(Control(kRuleList));
  if (!list) return;
  list->DeleteAllItems();
  const std::wstring off = Text(kOffText);
  for (size_t i = 0; i < m_rules.size(); ++i) {
    list->AddString(m_enabled[i] ? m_rules[i] : m_rules[i] + L" " + off, static_cast<long>(i), 0);
  }
  if (m_selectedRule >= static_cast<int>(m_rules.size())) m_selectedRule = static_cast<int>(m_rules.size()) - 1;
  if (m_selectedRule >= 0) list->SetCurSel(m_selectedRule);
  list->UpdateControl(1);
  ShowSelectedRule();
}

void ActivationDlg::FillOpenPrograms() {
  m_open = m_watcher ? m_watcher->OpenApplications() : std::vector<std::wstring>{};
  DListBox* list = AsList(Control(kOpenList));
  if (!list) return;
  list->DeleteAllItems();
  for (size_t i = 0; i < m_open.size(); ++i) list->AddString(m_open[i], static_cast<long>(i), 0);
  if (m_open.empty()) {
    list->AddString(Text(kNoProgramsText), -1, 0);
    list->SetItemDisabled(0, true, L"");
  }
  list->UpdateControl(1);
}

void ActivationDlg::ShowSelectedRule() {
  const bool chosen = m_selectedRule >= 0 && static_cast<size_t>(m_selectedRule) < m_rules.size();
  ui::Enable(Control(kRemove), chosen);
  if (auto* check = dynamic_cast<CCheckButton*>(Control(kEnabled))) {
    // Set first, then greyed: a disabled check box keeps its mark.
    check->SetControlEnabled(1);
    check->SetCheck(chosen && m_enabled[static_cast<size_t>(m_selectedRule)] ? 1 : 0);
    check->SetControlEnabled(chosen ? 1 : 0);
  }
}

std::wstring ActivationDlg::SelectedRule() const {
  if (m_selectedRule < 0 || static_cast<size_t>(m_selectedRule) >= m_rules.size()) return {};
  return m_rules[static_cast<size_t>(m_selectedRule)];
}

void ActivationDlg::ShowRefusal(int textId, int titleId) {
  ShowMessageBox(this, Text(textId), Text(titleId), CUIMessageBox::kStyleOk);
}

bool ActivationDlg::AddTyped() {
  auto* field = dynamic_cast<MEdit*>(Control(kProgramField));
  if (!field) return false;
  const std::wstring typed = ActivationRules::Tidy(std::wstring(field->GetEditText().c_str()));
  const RuleResult result = m_activation.Add(m_profile, typed);
  if (!result.Ok()) {
    if (result.textId) ShowRefusal(result.textId, result.titleId);
    return false;
  }
  m_changed = true;
  field->SetEditText(L"");
  FillRules();
  for (size_t i = 0; i < m_rules.size(); ++i) {
    if (m_rules[i] == typed) m_selectedRule = static_cast<int>(i);
  }
  FillRules();
  return true;
}

bool ActivationDlg::RemoveSelected() {
  const std::wstring program = SelectedRule();
  if (program.empty()) return false;
  if (!m_activation.Remove(m_profile, program).Ok()) return false;
  m_changed = true;
  FillRules();
  return true;
}

bool ActivationDlg::SetSelectedEnabled(bool enabled) {
  const std::wstring program = SelectedRule();
  if (program.empty()) return false;
  if (!m_activation.SetEnabled(m_profile, program, enabled).Ok()) return false;
  m_changed = true;
  FillRules();
  return true;
}

bool ActivationDlg::SetDefault(bool on) {
  ActivationRules& rules = m_activation;
  // Switching it off clears the default only when it is this profile's.
  if (!on && rules.DefaultProfile() != m_profile) return true;
  if (!rules.SetDefaultProfile(on ? m_profile : 0).Ok()) return false;
  m_changed = true;
  return true;
}

long ActivationDlg::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  (void)lParam;
  switch (id) {
    case kRuleList:
      if (code == CN_CLICK) {
        const int row = static_cast<int>(wParam);
        m_selectedRule = row >= 0 && static_cast<size_t>(row) < m_rules.size() ? row : -1;
        ShowSelectedRule();
      }
      return 0;
    case kProgramField:
      // Enter in the field adds what was typed; leaving it (Tab, a click,
      // Escape) adds nothing.
      if (code == CN_EDITEND && wParam == 1) {
        auto* field = dynamic_cast<MEdit*>(Control(kProgramField));
        if (field && !ActivationRules::Tidy(std::wstring(field->GetEditText().c_str())).empty()) AddTyped();
      }
      return 0;
    case kOpenList:
      if (code == CN_CLICK) {
        const auto row = static_cast<size_t>(wParam);
        if (row < m_open.size()) {
          if (auto* field = dynamic_cast<MEdit*>(Control(kProgramField))) field->SetEditText(m_open[row].c_str());
        }
      }
      return 0;
    default:
      break;
  }
  if (code != CN_CLICK) return 0;
  switch (id) {
    case kAdd: AddTyped(); break;
    case kRemove: RemoveSelected(); break;
    case kEnabled:
      if (auto* check = dynamic_cast<CCheckButton*>(Control(kEnabled))) SetSelectedEnabled(check->GetCheck() != 0);
      break;
    case kDefault:
      if (auto* check = dynamic_cast<CCheckButton*>(Control(kDefault))) SetDefault(check->GetCheck() != 0);
      break;
    case kClose:
    case kCloseIcon: DoOK(); break;
    default: return 0;
  }
  return 1;
}

long ActivationDlg::OnWindowMessage(unsigned msg, unsigned wParam, long lParam) {
  if (msg == platform::WM_SHOWWINDOW && wParam == 1) SetFocus();
  if (msg == platform::WM_KEYDOWN) {
    // The buttons, the lists and the check boxes take Enter themselves
    // before it comes here: what is left is the field's.
    if (static_cast<int>(wParam) == VirtualKey::Return) {
      auto* field = dynamic_cast<MEdit*>(Control(kProgramField));
      if (field && !ActivationRules::Tidy(std::wstring(field->GetEditText().c_str())).empty()) AddTyped();
      return 0;
    }
    if (static_cast<int>(wParam) == VirtualKey::Escape) {
      DoCancel();
      return 0;
    }
  }
  return MDialog::OnWindowMessage(msg, wParam, lParam);
}
