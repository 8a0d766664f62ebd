// The keyboard picture with the shipped K87 layout on a real window: clicks,
// right clicks and rubber bands through XTest, the drawing modes by their
// pixels, light-preview frames by ticks, and the key bubble.
#include <gtest/gtest.h>

#include <thread>

#include "KeyboardTestSupport.h"
#include "toolkit/controls/CKeyboardTips.h"
#include "toolkit/core/ControlNotify.h"

namespace {

constexpr unsigned kId = 40;
constexpr CRect kDialogRect(40, 40, 1140, 460);
constexpr CRect kKeyboardRect(20, 20, 1070, 400);
constexpr unsigned kNoKey = static_cast<unsigned>(-1);

class KeyboardCtrlTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    layout = ShippedLayout();
    ASSERT_EQ(layout.Keys().size(), 87u);
    ASSERT_TRUE(dialog.Open(kDialogRect));
    dialog.GetPaintManager().SetBackColor(RGB(0, 0, 0), RGB(0, 0, 0));
    keyboard = static_cast<KeyboardCtrl*>(dialog.CreateControl(L"KeyboardCtrl", kId, kKeyboardRect, L"", 1, 1));
    ASSERT_NE(keyboard, nullptr);
    FillKeyboard(*keyboard, layout, kKeyboardRect);
    ASSERT_EQ(keyboard->GetKeyCount(), 87);
  }
  void TearDown() override { dialog.DestroyWindow(); }

  // Waits for the next notification; a default one when none came.
  Notification Next() {
    const size_t before = seen;
    if (!PumpUntil([&] { return dialog.notes.size() > before; })) return {};
    return dialog.notes[seen++];
  }
  KEY_INFO* Key(DWORD code) {
    for (KEY_INFO* key : keyboard->GetKeyItems()) {
      if (key->keyCode == code) return key;
    }
    return nullptr;
  }
  // What the window shows at a client point, once it has been painted anew.
  ARGB ShownAt(CPoint p) {
    PumpUntil([&] { return keyboard->GetUpdate() != 0; });
    EXPECT_TRUE(PumpUntilSettled());
    return dialog.Screen().GetColor(p.x, p.y);
  }
  // A point on the outline's top edge, away from the rounded corners.
  CPoint OutlinePoint(const KEY_INFO& key) {
    const CRect r = keyboard->KeyWindowRect(key);
    return {(r.left + r.right) / 2, r.top};
  }

  KeyboardLayout layout;
  RecordingDialog dialog;
  KeyboardCtrl* keyboard = nullptr;
  size_t seen = 0;
};

TEST_F(KeyboardCtrlTest, PictureIsCentredWhateverTheControlWidth) {
  EXPECT_EQ(keyboard->GetLayoutOffset(), CPoint((kKeyboardRect.Width() - layout.Width()) / 2, 0));
  keyboard->SetRect(CRect(0, 0, 1200, 380));
  EXPECT_EQ(keyboard->GetLayoutOffset(), CPoint((1200 - layout.Width()) / 2, 0));
  EXPECT_GT(1200 - layout.Width(), 0) << "the test needs a control wider than the picture";
}

TEST_F(KeyboardCtrlTest, AClickAtTheCentreOfEachKeySelectsThatKey) {
  Pointer pointer(dialog);
  keyboard->SetKeyboardCtrlMode(kKeyboardModeAssign);
  for (KEY_INFO* key : keyboard->GetKeyItems()) {
    pointer.Click(Centre(keyboard->KeyWindowRect(*key)));
    const Notification expected{kId, CN_CLICK, static_cast<unsigned>(key->index), static_cast<long>(key->keyCode)};
    ASSERT_EQ(Next(), expected) << "key " << key->index;
    EXPECT_EQ(keyboard->GetCurrentKeyValue(), key->keyCode);
    EXPECT_EQ(keyboard->GetSelectItem(), key->index);
  }
  // The last selected key carries the selection's outline, not the orange
  // one of a key with an assignment.
  const KEY_INFO& last = *keyboard->GetKeyItems().back();
  EXPECT_EQ(ShownAt(OutlinePoint(last)), KeyboardCtrl::kSelectedOutline);
}

TEST_F(KeyboardCtrlTest, PressOffEveryKeyReleasedInsideGivesMinusOne) {
  Pointer pointer(dialog);
  // The strip left of the centred picture holds no key.
  const CPoint gap(kKeyboardRect.left + 5, kKeyboardRect.top + 100);
  pointer.Click(Centre(keyboard->KeyWindowRect(*keyboard->GetKeyItems()[10])));
  ASSERT_EQ(Next().code, CN_CLICK);
  pointer.MoveTo(gap);
  pointer.Button(1, true);
  // Released over a key: what counts is where the press was.
  pointer.MoveTo(Centre(keyboard->KeyWindowRect(*keyboard->GetKeyItems()[20])));
  pointer.Button(1, false);
  EXPECT_EQ(Next(), (Notification{kId, CN_CLICK, kNoKey, 0}));
  EXPECT_EQ(keyboard->GetCurrentKeyValue(), 0u);
}

TEST_F(KeyboardCtrlTest, RightClickOnAKeyGivesItsIndexAndCode) {
  Pointer pointer(dialog);
  KEY_INFO* key = keyboard->GetKeyItems()[30];
  pointer.Click(Centre(keyboard->KeyWindowRect(*key)), 3);
  EXPECT_EQ(Next(), (Notification{kId, CN_RCLICK, static_cast<unsigned>(key->index), static_cast<long>(key->keyCode)}));
  pointer.Click(CPoint(kKeyboardRect.left + 5, kKeyboardRect.top + 5), 3);
  EXPECT_EQ(Next(), (Notification{kId, CN_RCLICK, kNoKey, 0}));
}

TEST_F(KeyboardCtrlTest, CustomModeClicksToggleBetweenBlackAndTheCustomColour) {
  Pointer pointer(dialog);
  keyboard->SetKeyboardCtrlMode(kKeyboardModeCustom);
  keyboard->SetCustomColor(RGB(0, 255, 0));
  KEY_INFO* key = Key(0x04);  // A
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(key->colour, KeyboardCtrl::kDefaultKeyColour);
  EXPECT_EQ(ShownAt(OutlinePoint(*key)), ArgbFromColorRef(KeyboardCtrl::kDefaultKeyColour));
  struct Step {
    COLORREF colour;
    ARGB shown;
  };
  // The default colour is not black, so the first click blacks it out.
  for (const Step& step : {Step{0, 0xFF000000}, Step{RGB(0, 255, 0), 0xFF00FF00}, Step{0, 0xFF000000}}) {
    pointer.Click(Centre(keyboard->KeyWindowRect(*key)));
    ASSERT_EQ(Next().code, CN_CLICK);
    EXPECT_EQ(key->colour, step.colour);
    EXPECT_EQ(keyboard->GetKeyColor(0x04), step.colour);
    EXPECT_EQ(ShownAt(OutlinePoint(*key)), step.shown);
  }
  // Other keys keep their colour.
  EXPECT_EQ(keyboard->GetKeyColor(0x05), KeyboardCtrl::kDefaultKeyColour);
}

TEST_F(KeyboardCtrlTest, RubberBandChecksTheKeysItCrossesAndANarrowOneClearsThem) {
  Pointer pointer(dialog);
  keyboard->SetKeyboardCtrlMode(kKeyboardModeAssign);
  keyboard->EnableFrameSelect(1);
  const CRect a = keyboard->KeyWindowRect(*Key(0x04));  // A
  const CRect d = keyboard->KeyWindowRect(*Key(0x07));  // D, two keys to the right
  const CPoint start = Centre(a);
  pointer.MoveTo(start);
  pointer.Button(3, true);
  // Small moves do not move the band; the band grows in steps above 20 px.
  pointer.MoveTo(CPoint(start.x + 10, start.y + 10));
  EXPECT_EQ(keyboard->GetCheckItemCount(), 0);
  const CPoint end(Centre(d).x, start.y + 21);
  pointer.MoveTo(end);
  ASSERT_TRUE(PumpUntil([&] { return keyboard->GetCheckItemCount() > 0; }));
  // A, S, D and the row below them that the band reaches.
  for (DWORD code : {0x04u, 0x16u, 0x07u}) EXPECT_EQ(Key(code)->checked, 1) << code;
  EXPECT_EQ(Key(0x09)->checked, 0);  // F, right of the band
  EXPECT_EQ(Key(0x14)->checked, 0);  // Q, the row above
  // The band shows while it is dragged: green dots on its top edge.
  ASSERT_TRUE(PumpUntilSettled());
  const Canvas& screen = dialog.Screen();
  bool green = false;
  for (int x = start.x; x < start.x + 8; ++x) green = green || screen.GetColor(x, start.y) == KeyboardCtrl::kBandColour;
  EXPECT_TRUE(green);
  pointer.Button(3, false);
  EXPECT_EQ(Next(), (Notification{kId, CN_KEYRCLICK, 0, 0}));
  const int checked = keyboard->GetCheckItemCount();
  EXPECT_GE(checked, 3);

  // A band 25 px wide but 5 px tall selects nothing, so it clears the checks.
  pointer.MoveTo(start);
  pointer.Button(3, true);
  pointer.MoveTo(CPoint(start.x + 25, start.y + 5));
  ASSERT_TRUE(PumpUntil([&] { return keyboard->GetCheckItemCount() == 0; }));
  pointer.Button(3, false);
  EXPECT_EQ(Next(), (Notification{kId, CN_KEYRCLICK, 0, 0}));
}

TEST_F(KeyboardCtrlTest, LightFramesAdvanceEveryTicksPerFrame) {
  keyboard->SetKeyboardCtrlMode(kKeyboardModePreview);
  const int keys = keyboard->GetKeyCount();
  // Frame 0 fully lit, frame 1 dark, frame 2 half.
  std::vector<uint8_t> data(static_cast<size_t>(keys) * 3);
  std::fill(data.begin(), data.begin() + keys, 255);
  std::fill(data.begin() + 2 * keys, data.end(), 128);
  keyboard->SetLightModeData(data.data(), static_cast<int>(data.size()));
  EXPECT_EQ(keyboard->GetFrameCount(), 3);
  struct Speed {
    int speed;
    int ticks;
  };
  for (const Speed s : {Speed{0, 5}, Speed{1, 4}, Speed{2, 3}, Speed{3, 2}, Speed{4, 1}, Speed{9, 1}}) {
    keyboard->SetLightSpeed(s.speed);
    EXPECT_EQ(keyboard->GetTicksPerFrame(), s.ticks) << s.speed;
  }
  // Speed 0 with the application's 10 ms tick: a new frame every 50 ms,
  // cycling 0, 1, 2, 0.
  keyboard->SetLightSpeed(0);
  keyboard->SetLightModeData(data.data(), static_cast<int>(data.size()));
  const KEY_INFO& key = *keyboard->GetKeyItems()[0];
  const CPoint p = OutlinePoint(key);
  const ARGB lit = ShownAt(p);
  EXPECT_EQ(lit, 0xFF00FFFFu);
  std::vector<int> frames;
  std::vector<ARGB> shown;
  for (int tick = 1; tick <= 15; ++tick) {
    EXPECT_EQ(keyboard->OnControlTimer(), 1);
    if (tick % 5 == 0) {
      frames.push_back(keyboard->GetCurrentFrame());
      shown.push_back(ShownAt(p));
    } else {
      EXPECT_EQ(keyboard->GetCurrentFrame(), tick / 5) << tick;
    }
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 0}));
  // Dark frame: the picture under the outline shows; half: a blend.
  EXPECT_NE(shown[0], lit);
  EXPECT_NE(shown[1], lit);
  EXPECT_NE(shown[1], shown[0]);
  EXPECT_EQ(shown[2], lit);

  // Data shorter than one frame gives no animation; other modes do not count.
  keyboard->SetLightModeData(data.data(), keys - 1);
  EXPECT_EQ(keyboard->OnControlTimer(), 0);
  keyboard->SetKeyboardCtrlMode(kKeyboardModeAssign);
  EXPECT_EQ(keyboard->OnControlTimer(), 1);
}

// The window's periodic timer drives the preview by itself, on the UI
// thread, once the application lets the control run its timer.
TEST_F(KeyboardCtrlTest, ThePeriodicTimerCyclesTheFramesOnTheUiThread) {
  class Recording : public KeyboardCtrl {
   public:
    using KeyboardCtrl::KeyboardCtrl;
    int OnControlTimer() override {
      if (std::this_thread::get_id() != ui) offThread = true;
      const int result = KeyboardCtrl::OnControlTimer();
      if (frames.empty() || frames.back() != GetCurrentFrame()) frames.push_back(GetCurrentFrame());
      return result;
    }
    std::thread::id ui = std::this_thread::get_id();
    bool offThread = false;
    std::vector<int> frames;
  };
  PaintManager& pm = dialog.GetPaintManager();
  auto* preview = new Recording(&dialog, kId + 1, CRect(0, 0, 400, 200), 1);
  preview->SetManager(&pm);
  preview->InitControl(&pm);
  pm.AddControl(preview, 1);
  for (int i = 0; i < 4; ++i) preview->AddKeyItem(L"", L"", 0x04 + i, CRect(10 + 50 * i, 10, 58 + 50 * i, 58), L"");
  preview->SetKeyboardCtrlMode(kKeyboardModePreview);
  const std::vector<uint8_t> data(12, 200);
  preview->SetLightModeData(data.data(), static_cast<int>(data.size()));
  preview->SetLightSpeed(0);
  dialog.SetMTimer(10);
  // A fixed pause: it shows that nothing more comes, and only time can show an absence.
  PumpFor(60);
  EXPECT_TRUE(preview->frames.empty()) << "ticks before the run-timer flag";
  preview->SetRunTimer(1);
  ASSERT_TRUE(PumpUntil([&] { return preview->frames.size() >= 4; }));
  EXPECT_EQ(std::vector<int>(preview->frames.begin(), preview->frames.begin() + 4), (std::vector<int>{0, 1, 2, 0}));
  EXPECT_FALSE(preview->offThread);
}

TEST_F(KeyboardCtrlTest, MusicBrightnessRepaintsOnlyWhenItChanges) {
  keyboard->SetKeyboardCtrlMode(kKeyboardModeMusic);
  keyboard->SetKeyColor(0x04, RGB(10, 20, 30));
  keyboard->SetMusicBrightness(255);  // the stored value
  EXPECT_EQ(keyboard->GetKeyColor(0x04), RGB(10, 20, 30));
  keyboard->SetMusicBrightness(100);
  EXPECT_EQ(keyboard->GetMusicBrightness(), 100);
  for (KEY_INFO* key : keyboard->GetKeyItems()) EXPECT_EQ(key->colour, 0xFFFF00u);
  EXPECT_EQ(ShownAt(OutlinePoint(*Key(0x04))), ArgbFromColorRef(0xFFFF00));
}

TEST_F(KeyboardCtrlTest, PerKeyOperationsGoByCodeAndIgnoreUnknownCodes) {
  keyboard->SetKeyCheck(0x29, 1);
  keyboard->SetKeyCheck(0x1234, 1);
  EXPECT_EQ(keyboard->GetCheckItemCount(), 1);
  EXPECT_EQ(Key(0x29)->checked, 1);
  EXPECT_EQ(keyboard->GetKeyColor(0x1234), 0u);
  keyboard->SetKeyDesc(0x29, L"Escape key");
  EXPECT_EQ(Key(0x29)->label, L"Escape key");
  EXPECT_EQ(Key(0x29)->description, L"Escape key");
  keyboard->SetSelectItem(3);
  keyboard->SetAllSelectColor(RGB(1, 2, 3));
  EXPECT_EQ(Key(0x29)->colour, RGB(1, 2, 3));
  EXPECT_EQ(keyboard->GetKeyItems()[3]->colour, RGB(1, 2, 3));
  EXPECT_EQ(keyboard->GetKeyItems()[4]->colour, KeyboardCtrl::kDefaultKeyColour);
  keyboard->ResetAllItemCheck();
  EXPECT_EQ(keyboard->GetCheckItemCount(), 0);
  EXPECT_EQ(keyboard->GetSelectItem(), -1);
  keyboard->SetLightModeColor(1, RGB(9, 9, 9));
  EXPECT_EQ(keyboard->GetKeyColor(0x04), 0xFFFFFFu);
  keyboard->SetLightModeColor(0, RGB(9, 9, 9));
  EXPECT_EQ(keyboard->GetKeyColor(0x04), RGB(9, 9, 9));
}

TEST_F(KeyboardCtrlTest, GridModeFillsEveryKeyAndPictureModesNeedThePicture) {
  keyboard->SetKeyboardCtrlMode(kKeyboardModeGrid);
  ShownAt(CPoint());
  for (KEY_INFO* key : keyboard->GetKeyItems()) {
    const CRect r = keyboard->KeyWindowRect(*key);
    ASSERT_EQ(dialog.Screen().GetColor(r.left + 2, r.bottom - 3), KeyboardCtrl::kGridFill) << key->index;
  }
  // Without a picture the picture modes draw nothing over the background.
  keyboard->SetKeyboardImage(L"keyboard/none.png");
  keyboard->SetKeyboardCtrlMode(kKeyboardModeCustom);
  const KEY_INFO& key = *keyboard->GetKeyItems()[0];
  const ARGB shown = ShownAt(OutlinePoint(key));
  EXPECT_EQ(shown, dialog.Screen().GetColor(kKeyboardRect.left + 2, kKeyboardRect.top + 2));
}

TEST_F(KeyboardCtrlTest, BubbleStandsAboveTheHoveredKeyAndIsNotRedrawnForTheSameTexts) {
  Pointer pointer(dialog);
  keyboard->SetTitle(L"Keyboard");
  keyboard->EnableKBTips(true);
  KEY_INFO* key = Key(0x04);
  keyboard->SetTipKey(0x04, L"Macro", L"Copy");
  const CRect r = keyboard->KeyWindowRect(*key);
  // The first move makes the key the hovered one, the next shows its bubble.
  pointer.MoveTo(Centre(r));
  ASSERT_TRUE(PumpUntil([&] { return keyboard->GetHoverItem() == key->index; }));
  pointer.MoveTo(CPoint(Centre(r).x + 2, Centre(r).y));
  ASSERT_TRUE(PumpUntil([&] { return keyboard->GetTipsWindow() && keyboard->GetTipsWindow()->IsWindowVisible(); }));
  CKeyboardTips& tips = *keyboard->GetTipsWindow();
  EXPECT_EQ(tips.GetTitle(), key->description);
  EXPECT_EQ(tips.GetText1(), L"Macro");
  EXPECT_EQ(tips.GetText2(), L"Copy");
  const CPoint anchor = dialog.ClientToScreen(CPoint(r.left + r.Width() / 2, r.top));
  EXPECT_EQ(tips.GetAnchor(), anchor);
  ASSERT_TRUE(PumpUntil([&] { return tips.GetWindowRect() == CRect(anchor.x - 95, anchor.y - 100, anchor.x + 95, anchor.y); }));
  const int renders = tips.GetRenderCount();
  pointer.MoveTo(CPoint(Centre(r).x - 2, Centre(r).y + 1));
  // A fixed pause: it shows that nothing more comes, and only time can show an absence.
  PumpFor(60);
  EXPECT_EQ(tips.GetRenderCount(), renders);
  // The texts are drawn: the title's grey appears in the bubble's top band.
  const Canvas& image = tips.GetImage();
  bool grey = false;
  for (int y = 8; y < 28 && !grey; ++y) {
    for (int x = 10; x < 180 && !grey; ++x) grey = image.GetColor(x, y) == CKeyboardTips::kTitleColour;
  }
  EXPECT_TRUE(grey);

  // A key without tips shows its description, the control's title and the
  // description again; leaving the control hides the bubble.
  KEY_INFO* other = Key(0x05);
  const CRect o = keyboard->KeyWindowRect(*other);
  pointer.MoveTo(Centre(o));
  PumpUntil([&] { return keyboard->GetHoverItem() == other->index; });
  pointer.MoveTo(CPoint(Centre(o).x + 1, Centre(o).y));
  ASSERT_TRUE(PumpUntil([&] { return tips.GetTitle() == other->description; }));
  EXPECT_EQ(tips.GetText1(), L"Keyboard");
  EXPECT_EQ(tips.GetText2(), other->description);
  pointer.MoveTo(CPoint(kDialogRect.Width() - 5, kDialogRect.Height() - 5));
  EXPECT_TRUE(PumpUntil([&] { return !tips.IsWindowVisible(); }));
}

}  // namespace
