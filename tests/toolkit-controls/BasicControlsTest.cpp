// Labels, push buttons, pictures and the animated picture: what a user's
// pointer and keys make them send, and what they put on the screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "ControlsTestSupport.h"
#include "toolkit/controls/CGifPicture.h"
#include "toolkit/controls/CImageButton.h"
#include "toolkit/controls/MButton.h"
#include "toolkit/controls/MPicture.h"
#include "toolkit/controls/MText.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MAirBladder.h"
#include "toolkit/core/PaintManager.h"
#include "toolkit/core/SkinFolder.h"

namespace {

using CodeList = std::vector<unsigned>;

class BasicControls : public ControlsTest {};

TEST_F(BasicControls, ButtonPressInsideReleaseOutsideSendsOnlyThePress) {
  auto* button = Make<MButton>(L"MButton", 7, CRect(20, 20, 120, 58), L"Apply");
  ASSERT_NE(button, nullptr);
  button->SetImage(L"btn_apply.png", 4);
  PointAt(dialog, CPoint(60, 40));
  EXPECT_EQ(button->GetState(), 1);
  Button(true);
  EXPECT_EQ(button->GetState(), 2);
  PointAt(dialog, CPoint(300, 200));
  Button(false);
  EXPECT_EQ(CodeList({CN_PRESS}), Codes(7));
  EXPECT_EQ(button->GetState(), 0);
  Click(dialog, CPoint(60, 40));
  EXPECT_EQ(CodeList({CN_PRESS, CN_PRESS, CN_CLICK}), Codes(7));
}

TEST_F(BasicControls, DisabledButtonShowsItsFourthSliceAndIgnoresPresses) {
  auto* button = Make<MButton>(L"MButton", 7, CRect(20, 20, 120, 58), L"", 0);
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(button->SetImage(L"btn_apply.png", 4), 1);
  EXPECT_EQ(button->GetState(), 3);
  Click(dialog, CPoint(60, 40));
  EXPECT_TRUE(Codes(7).empty());
  // What the window shows is the cache's fourth column.
  const ARGB shown = PixelAt(70, 39);
  const Canvas* cache = button->GetMemDC();
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->Width(), 4 * 100);
  EXPECT_EQ(shown, cache->GetColor(3 * 100 + 50, 19) | 0xFF000000);
  EXPECT_NE(cache->GetColor(50, 19), cache->GetColor(3 * 100 + 50, 19));
  button->SetEnabled(1);
  EXPECT_EQ(button->GetState(), 0);
  EXPECT_EQ(PixelAt(70, 39), cache->GetColor(50, 19) | 0xFF000000);
}

TEST_F(BasicControls, HoverOnlyPicksAnotherColumnOfTheCache) {
  auto* button = Make<MButton>(L"MButton", 7, CRect(20, 20, 120, 58), L"OK");
  button->SetImage(L"btn_apply.png", 4);
  PixelAt(0, 0);
  const Canvas* cache = button->GetMemDC();
  ASSERT_NE(cache, nullptr);
  PointAt(dialog, CPoint(60, 40));
  EXPECT_EQ(button->GetState(), 1);
  EXPECT_EQ(PixelAt(25, 24), cache->GetColor(100 + 5, 4) | 0xFF000000);
  EXPECT_EQ(button->GetMemDC(), cache);  // not rendered again
  EXPECT_EQ(button->GetUpdate(), 1);
}

TEST_F(BasicControls, TabMovesTheFocusAndSpaceOrEnterPressTheFocusedButton) {
  auto* first = Make<MButton>(L"MButton", 7, CRect(20, 20, 120, 58), L"One");
  Make<MText>(L"MText", 8, CRect(130, 20, 200, 58), L"label");
  auto* second = Make<MButton>(L"MButton", 9, CRect(220, 20, 320, 58), L"Two");
  first->SetImage(L"btn_apply.png", 4);
  second->SetImage(L"btn_apply.png", 4);
  PointAt(dialog, CPoint(400, 300));
  Press(VirtualKey::Tab);
  EXPECT_TRUE(first->IsFocused());
  Press(VirtualKey::Space);
  EXPECT_EQ(CodeList({CN_PRESS, CN_CLICK}), Codes(7));
  // The mark: a ring of the accent colour just outside the focused button
  // only, dark outside it.
  const ARGB accent = 0xFF10A8FD, dark = 0xFF000000;
  EXPECT_EQ(PixelAt(18, 39), accent);
  EXPECT_EQ(PixelAt(70, 18), accent);
  EXPECT_EQ(PixelAt(17, 39), dark);
  EXPECT_NE(PixelAt(218, 39), accent);
  Press(VirtualKey::Tab);  // the label is no tab stop
  EXPECT_TRUE(second->IsFocused());
  EXPECT_FALSE(first->IsFocused());
  EXPECT_EQ(PixelAt(218, 39), accent);
  EXPECT_NE(PixelAt(18, 39), accent);
  Press(VirtualKey::Return);
  EXPECT_EQ(CodeList({CN_PRESS, CN_CLICK}), Codes(9));
  Press(VirtualKey::Tab, {VirtualKey::Shift});
  EXPECT_TRUE(first->IsFocused());
  // A click moves the focus without the mark.
  Click(dialog, CPoint(260, 40));
  EXPECT_TRUE(second->IsFocused());
  EXPECT_NE(PixelAt(218, 39), accent);
}

TEST_F(BasicControls, TextDrawsItsTitleAndTheMarkedRunInTheirColours) {
  auto* text = Make<MText>(L"MText", 8, CRect(20, 100, 420, 130), L"Macro 12 of 30");
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(text->IsEnabled());
  text->SetFont(nullptr, 20, kFontStyleBold);
  text->SetTextColor(0xFFFFFFFF);
  text->SetMarkText(L"12", 0xFFFF2020, 0);
  text->EnableTextBack(1, 0xFF000000);
  PixelAt(0, 0);
  int white = 0, red = 0, redLeft = 1000, redRight = 0;
  for (int y = 100; y < 130; ++y) {
    for (int x = 20; x < 420; ++x) {
      const ARGB p = Manager().GetPaintImage().GetColor(x, y) | 0xFF000000;
      if (p == 0xFFFFFFFF) ++white;
      if (p == 0xFFFF2020) {
        ++red;
        redLeft = std::min(redLeft, x);
        redRight = std::max(redRight, x);
      }
    }
  }
  EXPECT_GT(white, 40);
  EXPECT_GT(red, 10);
  // "12" lies after "Macro " and before " of 30".
  const TextFont font = text->GetDrawFont();
  EXPECT_GT(redLeft, 20 + static_cast<int>(Canvas::MeasureText(L"Macro", font, TextFormat{}).logicalWidth));
  EXPECT_LT(redRight, 20 + static_cast<int>(Canvas::MeasureText(L"Macro 12 o", font, TextFormat{}).logicalWidth));
  // Wrapped text is taller than one line.
  text->SetTitle(L"a long label that wraps over more than one line in this narrow box");
  const int oneLine = text->GetVirtualHeight();
  text->EnableMultiLine(1);
  text->SetRect(CRect(20, 100, 140, 200));
  text->SetTitle(text->GetTitle().c_str());
  EXPECT_GT(text->GetVirtualHeight(), 2 * oneLine);
}

// A 4 x 2 picture: red left half, blue right half.
class PictureModes : public BasicControls {
 protected:
  void SetUp() override {
    BasicControls::SetUp();
    if (IsSkipped()) return;
    Canvas picture(4, 2);
    picture.ClearRect(CRect(0, 0, 2, 2), kRed);
    picture.ClearRect(CRect(2, 0, 4, 2), kBlue);
    path = SkinFolder::SkinFile(L"test_picture_modes.png");
    ASSERT_TRUE(picture.SavePng(std::filesystem::path(path).string()));
  }
  void TearDown() override { std::filesystem::remove(std::filesystem::path(path)); }
  static constexpr ARGB kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
  std::wstring path;
};

TEST_F(PictureModes, EachShowModePlacesThePicture) {
  Manager().SetBackColor(RGB(0, 0, 0), RGB(0, 0, 0));
  auto* picture = Make<MPicture>(L"MPicture", 5, CRect(100, 100, 120, 110));
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->SetImage(L"test_picture_modes.png", 1), 1);
  struct Probe {
    int x, y;
    ARGB colour;
  };
  struct Case {
    enumShowMode mode;
    unsigned hAlign, vAlign;
    std::vector<Probe> probes;
  };
  const ARGB kBack = 0xFF000000;
  const Case cases[] = {
      {SHOW_MODE_ALIGN, 2, 8, {{19, 9, kBlue}, {16, 8, kRed}, {0, 0, kBack}, {15, 9, kBack}}},
      {SHOW_MODE_ALIGN, 0, 0, {{0, 0, kRed}, {3, 1, kBlue}, {4, 0, kBack}, {0, 2, kBack}}},
      {SHOW_MODE_TILE, 0, 0, {{4, 0, kRed}, {7, 3, kBlue}, {16, 8, kRed}, {19, 9, kBlue}}},
      {SHOW_MODE_STRETCH, 0, 0, {{0, 0, kRed}, {4, 5, kRed}, {15, 5, kBlue}, {19, 9, kBlue}}},
  };
  for (const Case& c : cases) {
    picture->SetShowMode(c.mode, 4);
    picture->SetAlignment(c.hAlign, c.vAlign);
    picture->UpdateControl(1);
    for (const Probe& p : c.probes) {
      EXPECT_EQ(PixelAt(100 + p.x, 100 + p.y), p.colour) << "mode " << c.mode << " at " << p.x << "," << p.y;
    }
  }
  picture->SetCustomRect(CRect(2, 0, 4, 2));
  EXPECT_EQ(picture->SetShowMode(SHOW_MODE_CUSTOM, 4), 1);
  EXPECT_EQ(picture->SetShowMode(SHOW_MODE_CUSTOM, 4), 0);
  EXPECT_EQ(PixelAt(100, 100), kBlue);
  EXPECT_EQ(PixelAt(119, 109), kBlue);
  EXPECT_EQ(picture->SetImage(L"no_such_picture.png", 1), 0);
  EXPECT_EQ(PixelAt(110, 105), kBack);
}

// A picture as large as a window's background lets its decoded pixels go
// a while after it was last drawn and shows the same when drawn again; a
// small one keeps them.
TEST_F(BasicControls, ALargePictureLetsItsPixelsGoWhenIdleAndDrawsTheSameAgain) {
  const auto save = [](const wchar_t* name, int width, ARGB left, ARGB right) {
    Canvas picture(width, 256);
    picture.ClearRect(CRect(0, 0, width / 2, 256), left);
    picture.ClearRect(CRect(width / 2, 0, width, 256), right);
    const std::wstring path = SkinFolder::SkinFile(name);
    EXPECT_TRUE(picture.SavePng(std::filesystem::path(path).string()));
    return path;
  };
  constexpr ARGB kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;
  // 1024 x 256 pixels: a mebibyte decoded.  4 x 256: 4 KiB.
  const std::wstring large = save(L"test_large_picture.png", 1024, kRed, kBlue);
  const std::wstring small = save(L"test_small_picture.png", 4, kGreen, kGreen);
  auto* big = Make<MPicture>(L"MPicture", 5, CRect(0, 0, 512, 200));
  auto* little = Make<MPicture>(L"MPicture", 6, CRect(520, 0, 524, 200));
  ASSERT_NE(big, nullptr);
  ASSERT_NE(little, nullptr);
  ASSERT_EQ(big->SetImage(L"test_large_picture.png", 1), 1);
  ASSERT_EQ(little->SetImage(L"test_small_picture.png", 1), 1);
  big->SetShowMode(SHOW_MODE_CUSTOM, 0);
  // The middle of the picture, where the two halves meet.
  big->SetCustomRect(CRect(256, 0, 768, 200));
  EXPECT_EQ(PixelAt(10, 10), kRed);
  EXPECT_EQ(PixelAt(500, 10), kBlue);
  EXPECT_EQ(PixelAt(521, 10), kGreen);
  ASSERT_TRUE(big->GetOwnImage()->IsDecoded());
  ASSERT_TRUE(little->GetOwnImage()->IsDecoded());

  EXPECT_TRUE(PumpUntil([&] { return !big->GetOwnImage()->IsDecoded(); }, MPicture::kReleaseAfterMs + 10000));
  EXPECT_TRUE(little->GetOwnImage()->IsDecoded());

  big->UpdateControl(1);
  EXPECT_EQ(PixelAt(10, 10), kRed);
  EXPECT_EQ(PixelAt(255, 100), kRed);
  EXPECT_EQ(PixelAt(256, 100), kBlue);
  EXPECT_EQ(PixelAt(500, 10), kBlue);
  EXPECT_TRUE(big->GetOwnImage()->IsDecoded());
  std::filesystem::remove(std::filesystem::path(large));
  std::filesystem::remove(std::filesystem::path(small));
}

TEST_F(BasicControls, GifAdvancesOneFrameEveryFifthTickAndOnlyWhenItHasFrames) {
  auto* gif = Make<CGifPicture>(L"CGifPicture", 6, CRect(20, 20, 120, 120));
  ASSERT_NE(gif, nullptr);
  EXPECT_TRUE(gif->IsRunTimer());
  EXPECT_EQ(gif->SetImage(L"loading.gif", 1), 0);
  ASSERT_GE(gif->GetFrameCount(), 2);
  EXPECT_EQ(gif->SetRunState(1, 0), 1);
  for (int i = 0; i < 4; ++i) gif->OnControlTimer();
  EXPECT_EQ(gif->GetCurrentFrame(), 0);
  gif->OnControlTimer();
  EXPECT_EQ(gif->GetCurrentFrame(), 1);
  for (int i = 0; i < 5 * (gif->GetFrameCount() - 1); ++i) gif->OnControlTimer();
  EXPECT_EQ(gif->GetCurrentFrame(), 0);  // wrapped
  auto* still = Make<CGifPicture>(L"CGifPicture", 16, CRect(200, 20, 240, 60));
  still->SetImage(L"btn_apply.png", 4);
  EXPECT_EQ(still->GetFrameCount(), 1);
  EXPECT_EQ(still->SetRunState(1, 0), 0);
}

TEST_F(BasicControls, GifAnimatesOnHoverFromTheFirstFrame) {
  auto* gif = Make<CGifPicture>(L"CGifPicture", 6, CRect(20, 20, 120, 120));
  gif->SetImage(L"loading.gif", 1);
  gif->SetMouseMoveActive(true);
  EXPECT_FALSE(gif->IsRunning());
  PointAt(dialog, CPoint(60, 60));
  EXPECT_TRUE(gif->IsRunning());
  EXPECT_EQ(gif->GetCurrentFrame(), 0);
  for (int i = 0; i < 10; ++i) gif->OnControlTimer();
  EXPECT_EQ(gif->GetCurrentFrame(), 2);
  PointAt(dialog, CPoint(300, 300));
  EXPECT_FALSE(gif->IsRunning());
  EXPECT_EQ(gif->GetCurrentFrame(), 0);
}

TEST_F(BasicControls, ImageButtonDrawsItsSliceAtItsOwnSizeAndShowsItsBalloon) {
  auto* button = Make<CImageButton>(L"CImageButton", 4, CRect(20, 20, 80, 80), L"Add a macro");
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(button->SetImage(L"imgbtn_add.png", 4), 1);
  button->SetAlrBladderMode(AIRBLADDER_AT_RIGHT);
  PixelAt(0, 0);
  const Canvas* cache = button->GetMemDC();
  ASSERT_NE(cache, nullptr);
  // The 30 x 30 slice sits at the top-left; the rest is background.
  const Image* image = button->GetImage();
  EXPECT_EQ(cache->GetColor(15, 15), image->GetFrame(0).GetColor(15, 15));
  EXPECT_EQ(cache->GetColor(60 + 15, 15), image->GetFrame(0).GetColor(30 + 15, 15));
  PointAt(dialog, CPoint(30, 30));
  ASSERT_NE(Manager().GetAirBladder(), nullptr);
  EXPECT_TRUE(Manager().GetAirBladder()->IsShown());
  PointAt(dialog, CPoint(300, 300));
  EXPECT_FALSE(Manager().GetAirBladder()->IsShown());
}

}  // namespace
