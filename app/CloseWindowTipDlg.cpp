#include "app/CloseWindowTipDlg.h"

#include "app/ControlAccess.h"
#include "app/Language.h"
#include "app/Registry.h"
#include "model/ExitMode.h"
#include "model/VirtualKeys.h"
#include "toolkit/controls/CRadioButton.h"
#include "toolkit/controls/MText.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MControl.h"

namespace {

// Texts: the heading (the tray menu's name for this choice), the two
// choices and the button.
constexpr int kHeadingText = 10;
constexpr int kHideText = 171;
constexpr int kExitText = 170;
constexpr int kConfirmText = 22;
constexpr int kToTaskBarText = 174;
constexpr int kWithdrawnText = 178;
constexpr ARGB kNoteColour = 0xFFFFC857;
constexpr int kNoteFontSize = 12;
constexpr ARGB kWhite = 0xFFFFFFFF;

std::wstring Text(int id) { return GetLanguageString(kLanguageSection, id); }

}  // namespace

CloseWindowTipDlg::CloseWindowTipDlg(HideTarget hideTarget) : m_hideTarget(hideTarget) {
  LoadBKImage(L"bk_prompt.png");
  SetBackMode(BACK_MODE_FRAME, 30);
}

CloseWindowTipDlg::~CloseWindowTipDlg() = default;

int CloseWindowTipDlg::OnInitDialog() {
  MDialog::OnInitDialog();
  if (platform::Window* window = GetNativeWindow()) window->SetTopmost(true);
  BringToTop();
  const bool exits = ReadRegistryInt(L"exit_mode") == kExitModeExit;
  if (auto* radio = dynamic_cast<CRadioButton*>(GetControl(exits ? kExitChoice : kHideChoice))) {
    radio->SetControlCheck(1);
  }
  return 1;
}

void CloseWindowTipDlg::InitUI(CRect client) {
  SetLayeredWindow(1);
  MControl* heading =
      CreateControl(L"MText", kHeading, CRect(30, 20, client.right - 30, 50), Text(kHeadingText).c_str(), 1, 0);
  ui::SetAlign(heading, 0, 4);
  ui::SetTextColour(heading, kWhite);
  const struct {
    unsigned id;
    int text;
    int top;
  } choices[] = {{kHideChoice, kHideText, 62}, {kExitChoice, kExitText, 96}};
  for (const auto& choice : choices) {
    MControl* radio = CreateControl(L"CRadioButton", choice.id, CRect(40, choice.top, client.right - 30, choice.top + 26),
                                    Text(choice.text).c_str(), 1, 1);
    ui::SetImage(radio, L"btn_radiobox.png", 8);
    ui::SetTextColour(radio, kWhite);
    if (auto* button = dynamic_cast<CRadioButton*>(radio)) button->SetGroupName(L"exit_mode");
  }
  // The note goes below the button, so that the choices and the button
  // keep their places whether it shows or not.
  if (m_hideTarget != HideTarget::Tray) {
    const int text = m_hideTarget == HideTarget::TaskBar ? kToTaskBarText : kWithdrawnText;
    MControl* note = CreateControl(L"MText", kNoTrayNote,
                                   CRect(30, kHeight - 12, client.right - 30, kHeight - 12 + kNoteHeight),
                                   Text(text).c_str(), 1, 0);
    if (auto* label = dynamic_cast<MText*>(note)) {
      label->EnableMultiLine(1);
      label->SetFont(label->GetFontFamily().c_str(), kNoteFontSize, 0);
    }
    ui::SetAlign(note, 0, 0);
    ui::SetTextColour(note, kNoteColour);
  }
  MControl* confirm = CreateControl(L"MButton", kConfirm,
                                    CRect(client.Width() / 2 - 60, kHeight - 50, client.Width() / 2 + 60,
                                          kHeight - 20),
                                    Text(kConfirmText).c_str(), 1, 1);
  ui::SetImage(confirm, L"btn_apply.png", 4);
  ui::SetTextColour(confirm, kWhite);
}

void CloseWindowTipDlg::Confirm() {
  const auto* hide = dynamic_cast<CRadioButton*>(GetControl(kHideChoice));
  m_chosen = hide && hide->GetCheck() ? kExitModeHide : kExitModeExit;
  WriteRegistryString(L"exit_mode", std::to_wstring(m_chosen));
  DoOK();
}

long CloseWindowTipDlg::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  (void)wParam;
  (void)lParam;
  if (code != CN_CLICK) return 0;
  if (id == kConfirm) Confirm();
  return 1;
}

long CloseWindowTipDlg::OnWindowMessage(unsigned msg, unsigned wParam, long lParam) {
  // The keys go to the question, not to the window below it, once it is
  // on screen.
  if (msg == platform::WM_SHOWWINDOW && wParam == 1) SetFocus();
  if (msg == platform::WM_KEYDOWN) {
    if (static_cast<int>(wParam) == VirtualKey::Return) {
      Confirm();
      return 0;
    }
    if (static_cast<int>(wParam) == VirtualKey::Escape) {
      DoCancel();
      return 0;
    }
  }
  return MDialog::OnWindowMessage(msg, wParam, lParam);
}

int AskCloseBehaviour(MWindow* owner, CloseWindowTipDlg::HideTarget hideTarget) {
  CloseWindowTipDlg dialog(hideTarget);
  const int height = CloseWindowTipDlg::kHeight +
                     (hideTarget == CloseWindowTipDlg::HideTarget::Tray ? 0 : CloseWindowTipDlg::kNoteHeight);
  const platform::WindowHandle parent = owner ? owner->GetSafeHwnd() : 0;
  if (!dialog.Create(parent, CloseWindowTipDlg::kWindowTitle,
                     platform::WS_POPUP | platform::WS_VISIBLE | platform::WS_CLIPSIBLINGS | platform::WS_CLIPCHILDREN,
                     platform::WS_EX_TOOLWINDOW,
                     CRect(0, 0, CloseWindowTipDlg::kWidth, height))) {
    return 0;
  }
  dialog.CenterWindow(nullptr);
  dialog.ShowModal(platform::SW_SHOW);
  return dialog.Chosen();
}
