#include "tools/taviui-gallery/GalleryDialog.h"

#include "toolkit/core/CArea.h"
#include "toolkit/core/CScrollVertical.h"
#include "toolkit/core/MPanel.h"
#include "tools/taviui-gallery/ShotDialog.h"

namespace gallery {

namespace {

// A panel that shows its children scrolled (plain MPanel leaves that to
// the class deriving from it).
class ScrolledPanel : public MPanel {
 public:
  using MPanel::MPanel;
  int DrawSubControls(Canvas& dc, CRect clip) override {
    if (!ContentOverflows()) return MPanel::DrawSubControls(dc, clip);
    DrawScrolledContent(dc, clip);
    return 1;
  }
};

class GalleryDialog : public ShotDialog {
 public:
  using ShotDialog::ShotDialog;

  void InitUI(CRect client) override {
    (void)client;
    auto* title = static_cast<CArea*>(CreateArea(L"CArea", 100, kTitleArea, L"", 1, 1));
    if (title) {
      title->SetTransparent(0, 0, kTitleFill);
      title->SetFrame(1, kTitleFrame);
      title->SetTooltip(L"Areas are drawn first: page backgrounds, frames and gradients.");
    }
    if (auto* fade = static_cast<CArea*>(CreateArea(L"CArea", 101, CRect(10, 70, 240, 310), L"", 1, 1))) {
      fade->SetTransparent(20, 90, RGB(255, 255, 255));
    }
    auto* panel = AddNew<ScrolledPanel>(200u, kPanelRect, 1);
    for (int i = 0; i < kStripes; ++i) {
      const CRect stripe(kPanelRect.left, kPanelRect.top + i * kStripeHeight, kPanelRect.right - 7,
                         kPanelRect.top + (i + 1) * kStripeHeight);
      if (auto* area = static_cast<CArea*>(panel->CreateControl(L"CArea", 201 + i, stripe, L"", 1, 1))) {
        area->SetTransparent(0, 0, StripeColour(i));
        area->SetTooltip(L"A stripe inside the scrolled panel");
      }
    }
    panel->Relayout();
    // Start part-way down: offset = (content - panel) x position / range.
    CScrollVertical* bar = panel->GetScrollVertical();
    const int overflow = panel->GetVirtualHeight() - kPanelRect.Height();
    if (overflow > 0) bar->SetPosition(kPanelScroll * bar->GetRange() / overflow);
  }
};

}  // namespace

int RunDialog(const std::string& screenshot) {
  GalleryDialog dialog(screenshot);
  return dialog.Run(L"TaviUI gallery dialog", kDialogWidth, kDialogHeight);
}

}  // namespace gallery
