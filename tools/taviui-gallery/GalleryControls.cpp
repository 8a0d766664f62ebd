#include "tools/taviui-gallery/GalleryControls.h"

#include <utility>

#include "toolkit/controls/BatteryCtrl.h"
#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/CColorButton.h"
#include "toolkit/controls/CDeviceCtrl.h"
#include "toolkit/controls/CGifPicture.h"
#include "toolkit/controls/CImageButton.h"
#include "toolkit/controls/CRadioButton.h"
#include "toolkit/controls/CirclePalette.h"
#include "toolkit/controls/MButton.h"
#include "toolkit/controls/MEdit.h"
#include "toolkit/controls/MPicture.h"
#include "toolkit/controls/MSlider.h"
#include "toolkit/controls/MText.h"
#include "toolkit/controls/UpgradeButton.h"
#include "toolkit/core/MShadow.h"
#include "tools/taviui-gallery/ShotDialog.h"

namespace gallery {

namespace {

// A control held in one state for the picture: it takes no pointer input.
template <typename T>
class Pinned : public T {
 public:
  template <typename... Args>
  explicit Pinned(int state, Args&&... args) : T(std::forward<Args>(args)...) {
    this->m_state = state;
    this->SetRresponse(0);
  }
};

class ControlsDialog : public ShotDialog {
 public:
  using ShotDialog::ShotDialog;

  void InitUI(CRect client) override {
    (void)client;
    PaintManager& pm = GetPaintManager();
    pm.SetMTimer(10);
    const wchar_t* headers[kStateColumns] = {L"Normal", L"Hover", L"Pressed", L"Checked / focus", L"Disabled"};
    for (int c = 0; c < kStateColumns; ++c) Label(900 + c, CRect(ColumnX(c), 10, ColumnX(c) + 120, 32), headers[c]);

    Label(800, RowLabel(kButtonRow, 34), L"MButton");
    for (int c : {kNormal, kHover, kPressed, kDisabled}) {
      auto* b = Add(new Pinned<MButton>(c == kDisabled ? 3 : c, this, 10 + c, At(c, kButtonRow, kButtonSize), L"Apply", 1,
                                        c == kDisabled ? 0 : 1));
      b->SetImage(L"btn_apply.png", 4);
    }
    // The focused one shows the keyboard focus mark.
    auto* focused = Add(new Pinned<MButton>(0, this, 10 + kChecked, At(kChecked, kButtonRow, kButtonSize), L"Apply", 1, 1));
    focused->SetImage(L"btn_apply.png", 4);
    pm.SetFocusControl(focused);
    pm.SetFocusVisible(true);

    Label(801, RowLabel(kImageButtonRow, 30), L"CImageButton");
    for (int c : {kNormal, kHover, kPressed, kDisabled}) {
      auto* b = Add(new Pinned<CImageButton>(c == kDisabled ? 3 : c, this, 20 + c, At(c, kImageButtonRow, kImageButtonSize),
                                             L"Add", 1, c == kDisabled ? 0 : 1));
      b->SetImage(L"imgbtn_add.png", 4);
    }

    Label(802, RowLabel(kCheckRow, 24), L"CCheckButton");
    Label(803, RowLabel(kRadioRow, 24), L"CRadioButton");
    const int checkStates[kStateColumns] = {0, 1, 2, 4, 3};
    for (int c = 0; c < kStateColumns; ++c) {
      const int enabled = c == kDisabled ? 0 : 1;
      auto* check = Add(new Pinned<CCheckButton>(checkStates[c], this, 30 + c, At(c, kCheckRow, kCheckSize), L"Loop", 1, enabled));
      check->SetImage(L"btn_checkbox.png", 8);
      auto* radio = Add(new Pinned<CRadioButton>(checkStates[c], this, 40 + c, At(c, kRadioRow, kCheckSize), L"Değer", 1, enabled));
      radio->SetImage(L"btn_radiobox.png", 8);
      radio->SetGroupName(L"gallery");
    }

    Label(804, RowLabel(kSwatchRow, 30), L"CColorButton");
    for (int c = 0; c < kStateColumns; ++c) {
      auto* swatch = Add(new Pinned<CColorButton>(c == kChecked ? 0 : c == kDisabled ? 3 : c, this, 50 + c,
                                                  At(c, kSwatchRow, kSwatchSize), 1, c == kDisabled ? 0 : 1));
      swatch->SetColor(kSwatchColour);
      if (c == kChecked) swatch->SetControlCheck(1);
    }

    Label(805, RowLabel(kEditRow, 32), L"MEdit");
    const wchar_t* editTexts[kStateColumns] = {L"", L"Profile 1", L"Profil ğüşıöç", L"secret", L"Profile 1"};
    for (int c = 0; c < kStateColumns; ++c) {
      const int state = c == kChecked ? 0 : c == kDisabled ? 0 : c;
      auto* edit = Add(new Pinned<MEdit>(state, this, 60 + c, At(c, kEditRow, CSize(112, 32)), editTexts[c], 1,
                                         c == kDisabled ? 0 : 1));
      edit->SetImage(L"img_edit.png", 4);
      edit->SetTipInfo(L"Name");
      if (c == kChecked) edit->EnablePassWord(1);
    }

    Label(806, RowLabel(kSliderRow, 36), L"MSlider");
    for (int c : {kNormal, kHover, kPressed, kDisabled}) {
      auto* slider = Add(new Pinned<MSlider>(c == kDisabled ? 0 : c, this, 70 + c, At(c, kSliderRow, CSize(116, 36)), 1,
                                             c == kDisabled ? 0 : 1));
      slider->SetImage(L"img_slider_back.png", 1);
      slider->SetThumbImage(L"img_thumb.png");
      slider->SetShowText(0);
      slider->SetProgress(3 + c);
    }

    Label(807, RowLabel(kUpgradeRow, 34), L"UpgradeButton");
    for (int c : {kNormal, kHover, kPressed, kChecked, kDisabled}) {
      const int state = c == kChecked ? 0 : c == kDisabled ? 3 : c;
      UpgradeButton* up = nullptr;
      if (c == kChecked) {
        auto* download = Add(new Pinned<DownloadButton>(state, this, 80 + c, At(c, kUpgradeRow, kButtonSize), L"Get", 1, 1));
        download->SetDownloadProgress(60);
        up = download;
      } else {
        up = Add(new Pinned<UpgradeButton>(state, this, 80 + c, At(c, kUpgradeRow, kButtonSize), L"Update", 1,
                                           c == kDisabled ? 0 : 1));
      }
      up->SetImage(L"btn_apply.png", 4);
      if (c == kHover) up->SetUpgradeStatus(1);
    }

    Label(808, RowLabel(kTextRow, 30), L"MText");
    auto* marked = Label(90, At(kNormal, kTextRow, CSize(240, 30)), L"Macro 12 of 30");
    marked->SetMarkText(L"12", 0xFFFDA810, 0);
    auto* shadowed = Label(91, At(kPressed, kTextRow, CSize(240, 30)), L"Gölgeli yazı");
    shadowed->EnableShadow(1);
    shadowed->SetFont(nullptr, 16, kFontStyleBold);
    auto* wrapped = Label(92, At(kDisabled, kTextRow - 4, CSize(120, 40)), L"Two lines of wrapped text");
    wrapped->SetFont(nullptr, 12, kFontStyleRegular);
    wrapped->EnableMultiLine(1);

    Label(809, RowLabel(kStatusRow, 30), L"Status");
    auto* picture = Add(new MPicture(this, 100, At(kNormal, kStatusRow, CSize(112, 40)), 1, 1));
    picture->SetImage(L"img_device_state.png", 4);
    picture->SetShowMode(SHOW_MODE_FRAME, 12);
    auto* gif = Add(new CGifPicture(this, 101, At(kNormal, kStatusRow + 46, CSize(60, 60)), 1, 1));
    gif->SetImage(L"loading.gif", 1);
    gif->SetRunState(1, 0);
    for (int i = 0; i < 2; ++i) {
      auto* battery = Add(new BatteryCtrl(this, 102 + i, At(kHover, kStatusRow + 34 * i, CSize(112, 24)), 1, 1));
      battery->SetImage(L"icon/icon_battery_bkg.png", 1);
      battery->SetBatteryIcon(L"icon/icon_batteryvalue.png", L"icon/icon_charge.png");
      battery->SetChargingLevel(40);
      battery->SetBatteryInfo(75, i);
    }
    auto* devices = Add(new CDeviceCtrl(this, 104, At(kPressed, kStatusRow, CSize(180, 90)), 1, 1));
    devices->SetImage(L"img_device_state.png", 4);
    devices->AddDevice(L"K87 kablolu", 0, 0, 1, true);
    devices->AddDevice(L"K87 2.4G", 0, 0, 2, true);
    devices->SetDeviceState(1, 1);
    auto* wheel = Add(new CirclePalette(this, 105, At(kDisabled, kStatusRow, CSize(140, 140)), 1, 1));
    wheel->SetImage(L"img_circlepalette.png", 1);
    wheel->MoveThumbPos(CPoint(ColumnX(kDisabled) + 110, kStatusRow + 50));

    // The shadow blends only with a compositing manager; without one it
    // stays hidden.
    pm.CreateShadow(1, false);
    if (MShadow* shadow = pm.GetShadow()) {
      shadow->SetSize(12);
      shadow->SetSharpness(8);
      shadow->SetPosition(4, 4);
    }
  }

 private:
  static CRect At(int column, int top, CSize size) {
    return CRect(ColumnX(column), top, ColumnX(column) + size.cx, top + size.cy);
  }
  static CRect RowLabel(int top, int height) { return CRect(10, top, 150, top + height); }

  template <typename T>
  T* Add(T* control) {
    PaintManager& pm = GetPaintManager();
    control->SetManager(&pm);
    control->InitControl(&pm);
    pm.AddControl(control, 1);
    return control;
  }
  MText* Label(unsigned id, CRect rect, const wchar_t* text) {
    auto* label = static_cast<MText*>(CreateControl(L"MText", id, rect, text, 1, 0));
    if (label) label->SetTextColor(0xFFE6E6E6);
    return label;
  }
};

}  // namespace

int RunControls(const std::string& screenshot) {
  ControlsDialog dialog(screenshot);
  return dialog.Run(L"TaviUI gallery controls", kControlsWidth, kControlsHeight);
}

}  // namespace gallery
