#include "app/CUIMessageBox.h"

#include <algorithm>
#include <vector>

#include <utility>

#include "app/ControlAccess.h"
#include "app/Language.h"
#include "app/TextIds.h"
#include "model/VirtualKeys.h"
#include "toolkit/controls/MText.h"
#include "toolkit/core/MControlFont.h"
#include "toolkit/core/Canvas.h"
#include "toolkit/core/MControl.h"

namespace {

constexpr unsigned kTitleText = 31;
constexpr unsigned kMessageText = 32;
constexpr unsigned kFirstButton = 33;
constexpr unsigned kNoButton = 34;
constexpr int kWidth = 380;
constexpr int kHeight = 200;
constexpr ARGB kWhite = 0xFFFFFFFF;

std::wstring Text(int id) { return GetLanguageString(kLanguageSection, id); }

void StyleButton(MControl* button) {
  ui::SetImage(button, L"btn_apply.png", 4);
  ui::SetTextColour(button, kWhite);
}

// The boxes that exist, newest last (UI thread only).
std::vector<const CUIMessageBox*>& LiveBoxes() {
  static std::vector<const CUIMessageBox*> boxes;
  return boxes;
}

}  // namespace

CUIMessageBox::CUIMessageBox(std::wstring title, std::wstring message, int style, DefaultButton defaultButton)
    : m_title(std::move(title)), m_message(std::move(message)), m_style(style), m_defaultButton(defaultButton) {
  LoadBKImage(L"bk_prompt.png");
  SetBackMode(BACK_MODE_FRAME, 30);
  LiveBoxes().push_back(this);
}

CUIMessageBox::~CUIMessageBox() { std::erase(LiveBoxes(), this); }

std::wstring CUIMessageBox::NewestMessage() {
  return LiveBoxes().empty() ? std::wstring() : LiveBoxes().back()->m_message;
}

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
  // The message fills what the title and the buttons leave (60 pixels in a
  // box of the usual size).
  MControl* message = CreateControl(L"MText", kMessageText, CRect(20, 70, client.right - 20, client.bottom - 70),
                                    m_message.c_str(), 1, 0);
  ui::SetAlign(message, 1, 4);
  ui::SetTextColour(message, kWhite);
  // A question of a sentence or two wraps rather than being cut at the edges.
  if (auto* text = dynamic_cast<MText*>(message)) {
    text->EnableMultiLine(1);
    text->EnableVCenter(1);
  }
  // A longer message (one that names a file and a reason) needs a taller
  // box than this one; ShowMessageBox makes it so.
  if (MControlFont* font = ui::AsFont(message)) {
    TextFormat format = font->GetDrawFormat();
    format.singleLine = false;
    format.wrap = true;
    const TextMetrics needed = Canvas::MeasureText(m_message.c_str(), font->GetDrawFont(), format, client.Width() - 40);
    m_extraHeight = std::max(0, static_cast<int>(needed.logicalHeight + needed.lineHeight) - (client.Height() - 140));
  }
  if (m_style == kStyleOk) {
    StyleButton(CreateControl(L"MButton", kFirstButton, CRect(60, client.bottom - 40, client.right - 60, client.bottom - 10),
                              Text(TextId::ButtonOk).c_str(), 1, 1));
  } else if (m_style == kStyleYesNo) {
    StyleButton(CreateControl(L"MButton", kFirstButton,
                              CRect(middle - 120, client.bottom - 40, middle - 20, client.bottom - 10),
                              Text(TextId::ButtonYes).c_str(), 1, 1));
    StyleButton(CreateControl(L"MButton", kNoButton,
                              CRect(middle + 20, client.bottom - 40, middle + 120, client.bottom - 10),
                              Text(TextId::ButtonNo).c_str(), 1, 1));
  }
}

long CUIMessageBox::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  (void)wParam;
  (void)lParam;
  if (code != 2) return 0;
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

int ShowMessageBox(MWindow* owner, const std::wstring& message, const std::wstring& title, int style,
                   CUIMessageBox::DefaultButton defaultButton) {
  const platform::WindowHandle parent = owner ? owner->GetSafeHwnd() : 0;
  // A message longer than the usual three lines gets a taller box: an
  // unseen box of the usual size measures it in the font it is drawn in.
  int height = kHeight;
  {
    CUIMessageBox probe(title, message, style, defaultButton);
    if (probe.Create(parent, L"MessageBoxMeasure", platform::WS_POPUP, platform::WS_EX_TOOLWINDOW,
                     CRect(0, 0, kWidth, kHeight))) {
      height += probe.ExtraHeight();
      probe.DestroyWindow();
    }
  }
  CUIMessageBox box(title, message, style, defaultButton);
  if (!box.Create(parent, CUIMessageBox::kWindowTitle,
                  platform::WS_POPUP | platform::WS_VISIBLE | platform::WS_CLIPSIBLINGS | platform::WS_CLIPCHILDREN,
                  platform::WS_EX_TOOLWINDOW, CRect(0, 0, kWidth, height))) {
    return 2;
  }
  box.CenterWindow(nullptr);
  const int result = box.ShowModal(1);
  return result == 1 ? 1 : 2;
}
