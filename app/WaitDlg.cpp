#include "app/WaitDlg.h"

#include "app/ControlAccess.h"
#include "toolkit/controls/CGifPicture.h"
#include "toolkit/core/MControl.h"

namespace {

constexpr unsigned kAnimationId = 30;
constexpr unsigned kAnimationPeriodMs = 10;
constexpr DWORD kBackColour = 0x333333;

}  // namespace

WaitDlg::WaitDlg() = default;
WaitDlg::~WaitDlg() = default;

int WaitDlg::OnInitDialog() {
  GetPaintManager().SetBackColor(kBackColour, kBackColour);
  MDialog::OnInitDialog();
  if (platform::Window* window = GetNativeWindow()) window->SetTopmost(true);
  SetMTimer(kAnimationPeriodMs);
  EnableWndDrag(1);
  return 1;
}

void WaitDlg::InitUI(CRect client) {
  (void)client;
  SetLayeredWindow(1);
  m_animation = CreateControl(L"CGifPicture", kAnimationId, CRect(1, 1, kSize - 1, kSize - 1), nullptr, 1, 1);
  if (!m_animation) return;
  ui::SetImage(m_animation, L"loading.gif", 1);
  // Running from the first frame; the periodic timer advances it.
  if (auto* gif = dynamic_cast<CGifPicture*>(m_animation)) gif->SetRunState(1, 0);
  m_animation->AddMTimer();
}

int WaitDlg::ShowOver(MWindow& owner) {
  const CRect area = owner.GetWindowRect();
  const int left = area.left + (area.Width() - kSize) / 2;
  const int top = area.top + (area.Height() - kSize) / 2;
  if (!Create(owner.GetSafeHwnd(), kWindowTitle,
              platform::WS_POPUP | platform::WS_VISIBLE | platform::WS_CLIPSIBLINGS | platform::WS_CLIPCHILDREN,
              platform::WS_EX_TOOLWINDOW, CRect(left, top, left + kSize, top + kSize))) {
    return -1;
  }
  return ShowModal(platform::SW_SHOW);
}
