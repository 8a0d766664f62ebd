#include "app/CUIMessageBox.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/ControlAccess.h"
#include "app/Language.h"
#include "app/TextIds.h"
#include "model/VirtualKeys.h"
#include "toolkit/controls/MText.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MControl.h"

namespace {

constexpr unsigned kTitleText = 31;
constexpr unsigned kMessageText = 32;
constexpr unsigned kFirstButton = 33;
constexpr unsigned kNoButton = 34;
constexpr int kWidth = 380;
constexpr int kHeight = 200;
// Above the message the title, below it the buttons.
constexpr int kMessageMargin = 50;
constexpr int kLineHeight = 22;
// About the characters a line of the message holds at the box's width.
constexpr std::size_t kLineCharacters = 38;

// The box's height: the usual one, or more for a message of more lines
// than it holds (counted from its line breaks and its length).
int BoxHeight(const std::wstring& message) {
  int lines = 0;
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = message.find(L'\n', from);
    const std::size_t length = (end == std::wstring::npos ? message.size() : end) - from;
    lines += static_cast<int>(std::max<std::size_t>(1, (length + kLineCharacters - 1) / kLineCharacters));
    if (end == std::wstring::npos) break;
    from = end + 1;
  }
  return std::max(kHeight, 2 * kMessageMargin + lines * kLineHeight);
}
constexpr ARGB kWhite = 0xFFFFFFFF;

std::wstring Text(int id) { return GetLanguageString(kLanguageSection, id); }

void StyleButton(MControl* button) {
  ui::SetImage(button, L"btn_apply.png", 4);
  ui::SetTextColour(button, kWhite);
}

}  // namespace

CUIMessageBox::CUIMessageBox(std::wstring title, std::wstring message, int style, DefaultButton defaultButton)
    : m_title(std::move(title)), m_message(std::move(message)), m_style(style), m_defaultButton(defaultButton) {
  LoadBKImage(L"bk_prompt.png");
  SetBackMode(BACK_MODE_FRAME, 30);
}

CUIMessageBox::~CUIMessageBox() = default;

int CUIMessageBox::OnInitDialog() {
  MDialog::OnInitDialog();
  BringToTop();
  return 1;
}

void CUIMessageBox::InitUI(CRect client) {
  SetLayeredWindow(1);
  const int middle = client.Width() / 2;
  MControl* title = CreateControl(L"MText", kTitleText, CRect(20, 15, client.right - 20, 40), m_title.c_str(), 1, 0);
  ui::SetAlign(title, 1, 4);
  ui::SetTextColour(title, kWhite);
  // Everything between the title and the buttons: a short message sits in
  // the middle as it always has, a long one (an import's report) has room.
  MControl* message = CreateControl(L"MText", kMessageText, CRect(20, kMessageMargin, client.right - 20,
                                                                  client.bottom - kMessageMargin),
                                    m_message.c_str(), 1, 0);
  ui::SetAlign(message, 1, 4);
  ui::SetTextColour(message, kWhite);
  // A question of a sentence or two wraps rather than being cut at the edges.
  if (auto* text = dynamic_cast<MText*>(message)) {
    text->EnableMultiLine(1);
    text->EnableVCenter(1);
  }
  MControl* first = nullptr;
  MControl* no = nullptr;
  if (m_style == kStyleOk) {
    first = CreateControl(L"MButton", kFirstButton, CRect(60, client.bottom - 40, client.right - 60, client.bottom - 10),
                          Text(TextId::ButtonOk).c_str(), 1, 1);
  } else if (m_style == kStyleYesNo) {
    first = CreateControl(L"MButton", kFirstButton, CRect(middle - 120, client.bottom - 40, middle - 20, client.bottom - 10),
                          Text(TextId::ButtonYes).c_str(), 1, 1);
    no = CreateControl(L"MButton", kNoButton, CRect(middle + 20, client.bottom - 40, middle + 120, client.bottom - 10),
                       Text(TextId::ButtonNo).c_str(), 1, 1);
  }
  for (MControl* button : {first, no}) {
    if (button) StyleButton(button);
  }
  // The button Enter presses carries the focus mark from the start, so
  // the user sees what Enter does before typing it.
  MControl* answer = (no && m_defaultButton == DefaultButton::No) ? no : first;
  if (answer) GetPaintManager().SetFocusStop(answer, 0);
}

long CUIMessageBox::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  (void)wParam;
  (void)lParam;
  if (code != CN_CLICK) return 0;
  if (id == kFirstButton) DoOK();
  if (id == kNoButton) DoCancel();
  return 0;
}

long CUIMessageBox::OnWindowMessage(unsigned msg, unsigned wParam, long lParam) {
  // Enter and Escape go to the box, not to the window it covers; the focus
  // can be given once the box is on screen.
  if (msg == platform::WM_SHOWWINDOW && wParam == 1) SetFocus();
  if (msg == platform::WM_KEYDOWN) {
    if (static_cast<int>(wParam) == VirtualKey::Return && (m_style == kStyleOk || m_style == kStyleYesNo)) {
      // The focused button is the one the user chose with Tab; only without
      // one does the box's default answer.
      const MControl* focus = GetPaintManager().GetFocusControl();
      const unsigned focused = focus ? focus->GetControlID() : 0;
      const bool no = focused == kNoButton ||
                      (focused != kFirstButton && m_style == kStyleYesNo && m_defaultButton == DefaultButton::No);
      if (no) DoCancel();
      else DoOK();
      return 0;
    }
    if (static_cast<int>(wParam) == VirtualKey::Escape) {
      DoCancel();
      return 0;
    }
  }
  return MDialog::OnWindowMessage(msg, wParam, lParam);
}

namespace {

// The messages of the boxes on screen, the innermost last (UI thread).
std::vector<std::wstring>& ShownMessages() {
  static std::vector<std::wstring> messages;
  return messages;
}

}  // namespace

std::wstring CUIMessageBox::ShownMessage() {
  return ShownMessages().empty() ? std::wstring() : ShownMessages().back();
}

int ShowMessageBox(MWindow* owner, const std::wstring& message, const std::wstring& title, int style,
                   CUIMessageBox::DefaultButton defaultButton) {
  CUIMessageBox box(title, message, style, defaultButton);
  const platform::WindowHandle parent = owner ? owner->GetSafeHwnd() : 0;
  if (!box.Create(parent, CUIMessageBox::kWindowTitle,
                  platform::WS_POPUP | platform::WS_VISIBLE | platform::WS_CLIPSIBLINGS | platform::WS_CLIPCHILDREN,
                  platform::WS_EX_TOOLWINDOW, CRect(0, 0, kWidth, BoxHeight(message)))) {
    return 2;
  }
  // The desktop names the box by its heading, as the user reads it.
  box.SetCaption(title);
  box.CenterWindow(nullptr);
  ShownMessages().push_back(message);
  const int result = box.ShowModal(1);
  ShownMessages().pop_back();
  return result == 1 ? 1 : 2;
}
