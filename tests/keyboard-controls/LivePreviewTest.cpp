// The light page's picture following the live light: a worker thread makes
// music frames and hands each frame's key colours over; the picture on the
// real window shows them, frame after frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "KeyboardTestSupport.h"
#include "app/pages/LivePreview.h"
#include "lighting/LiveColourMailbox.h"
#include "lighting/LiveLightStep.h"
#include "lighting/Visualizer.h"
#include "toolkit/core/CArea.h"

namespace {

constexpr unsigned kId = 72;
constexpr unsigned kColoursMessage = 1700;
constexpr CRect kDialogRect(40, 40, 1140, 460);
constexpr CRect kKeyboardRect(20, 20, 1070, 400);

class PreviewDialog : public RecordingDialog {
 public:
  long OnWindowMessage(unsigned msg, unsigned wParam, long lParam) override {
    if (msg == kColoursMessage && preview) {
      ++received;
      if (preview->OnColoursPosted()) ++shown;
      return 0;
    }
    return RecordingDialog::OnWindowMessage(msg, wParam, lParam);
  }
  LivePreview* preview = nullptr;
  int received = 0;
  int shown = 0;
};

class LivePreviewTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    layout = ShippedLayout();
    ASSERT_TRUE(dialog.Open(kDialogRect));
    dialog.GetPaintManager().SetBackColor(RGB(0, 0, 0), RGB(0, 0, 0));
    keyboard = static_cast<KeyboardCtrl*>(dialog.CreateControl(L"KeyboardCtrl", kId, kKeyboardRect, L"", 1, 1));
    ASSERT_NE(keyboard, nullptr);
    FillKeyboard(*keyboard, layout, kKeyboardRect);
    keyboard->SetKeyboardCtrlMode(kKeyboardModeMusic);
  }
  void TearDown() override { dialog.DestroyWindow(); }

  ARGB ShownOnOutline(DWORD code) {
    for (KEY_INFO* key : keyboard->GetKeyItems()) {
      if (key->keyCode != code) continue;
      const CRect r = keyboard->KeyWindowRect(*key);
      PumpUntil([&] { return keyboard->GetUpdate() != 0; });
      EXPECT_TRUE(PumpUntilSettled());
      return dialog.Screen().GetColor((r.left + r.right) / 2, r.top);
    }
    return 0;
  }

  KeyboardLayout layout;
  PreviewDialog dialog;
  KeyboardCtrl* keyboard = nullptr;
};

TEST_F(LivePreviewTest, PictureShowsEachFramesColours) {
  LiveColourMailbox mailbox(dialog.GetNativeWindow(), kColoursMessage);
  LivePreview preview(*keyboard, mailbox);
  dialog.preview = &preview;
  // One plain colour per frame (style 19 follows the hue), so every key
  // shows the frame's colour.
  Visualizer visualizer(nullptr);
  visualizer.ChangeSettings([](VisualizerSettings& s) {
    s.foregroundStyle = s.backgroundStyle = 19;
    s.hueStep = 12000.0;  // 120 degrees a frame: red, green, blue
  });
  std::atomic<int> frame{0};
  std::atomic<bool> next{true};
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) {
      while (!next.exchange(false)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      visualizer.RenderFrame();
      visualizer.ReadPicture([&](const LightPicture& picture) {
        mailbox.Deliver(LiveLightStep::MusicColours(picture, layout));
      });
      ++frame;
    }
  });
  const DWORD codes[] = {0x29 /* Esc */, 0x04 /* A */, 0x2C /* space */};
  const ARGB expected[] = {ArgbFromColorRef(0x0000FF), ArgbFromColorRef(0x00FF00), ArgbFromColorRef(0xFF0000)};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(PumpUntil([&] { return dialog.shown == i + 1; })) << "frame " << i << " not shown";
    for (DWORD code : codes) EXPECT_EQ(ShownOnOutline(code), expected[i]) << "frame " << i << " key " << code;
    next = true;
  }
  worker.join();
  EXPECT_EQ(mailbox.Posted(), 3);
  // The same colours again are not painted again.
  visualizer.ReadPicture([&](const LightPicture& picture) { mailbox.Deliver(LiveLightStep::MusicColours(picture, layout)); });
  ASSERT_TRUE(PumpUntil([&] { return dialog.received == 4; }));
  EXPECT_EQ(dialog.shown, 3);
  dialog.preview = nullptr;
}

// Live colours redraw only the keys that changed, and those reach the X
// server too (they skip the window's repaint).
TEST_F(LivePreviewTest, OnlyChangedKeysAreDrawnAndTheyReachTheScreen) {
  PumpUntil([&] { return keyboard->GetUpdate() != 0; });
  ASSERT_TRUE(PumpUntilSettled());
  const auto keyRect = [&](DWORD code) {
    for (KEY_INFO* key : keyboard->GetKeyItems()) {
      if (key->keyCode == code) return keyboard->KeyWindowRect(*key);
    }
    return CRect();
  };
  // The colour the server shows at the top middle of a key's outline.
  const auto served = [&](DWORD code) -> ARGB {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!dialog.GetNativeWindow()->CaptureContents(pixels, width, height)) return 1;
    const CRect r = keyRect(code);
    const int x = (r.left + r.right) / 2;
    if (x >= width || r.top >= height) return 1;
    return 0xFF000000u | (pixels[static_cast<size_t>(r.top) * width + x] & 0xFFFFFF);
  };
  const DWORD kEsc = 0x29, kA = 0x04, kSpace = 0x2C;
  for (KEY_INFO* key : keyboard->GetKeyItems()) keyboard->SetKeyColor(key->keyCode, 0x00FF00);
  keyboard->ShowChangedKeys();
  EXPECT_EQ(keyboard->GetKeysLastShown(), keyboard->GetKeyCount());
  const struct {
    std::vector<std::pair<DWORD, COLORREF>> set;
    int drawn;
  } steps[] = {
      {{{kEsc, 0x0000FF}, {kA, 0xFF0000}}, 2},
      {{{kEsc, 0x0000FF}, {kA, 0xFF0000}}, 0},  // the same again: nothing drawn
      {{{kEsc, 0xFFFFFF}}, 1},
  };
  for (const auto& step : steps) {
    for (const auto& [code, colour] : step.set) keyboard->SetKeyColor(code, colour);
    keyboard->ShowChangedKeys();
    EXPECT_EQ(keyboard->GetKeysLastShown(), step.drawn);
    // On the server at once, before any repaint could run.
    for (const DWORD code : {kEsc, kA, kSpace}) {
      EXPECT_EQ(served(code), ArgbFromColorRef(keyboard->GetKeyColor(code))) << "key " << code << " on the server";
    }
    for (const DWORD code : {kEsc, kA, kSpace}) {
      EXPECT_EQ(ShownOnOutline(code), ArgbFromColorRef(keyboard->GetKeyColor(code))) << "key " << code;
    }
  }
  // Key by key the picture comes out as a whole repaint draws it, to the
  // pixel, on the server.
  const auto keyboardPixels = [&] {
    std::vector<uint32_t> pixels, inside;
    int width = 0, height = 0;
    if (!dialog.GetNativeWindow()->CaptureContents(pixels, width, height)) return inside;
    const CRect r = keyboard->GetRect();
    for (int y = r.top; y < std::min<int>(r.bottom, height); ++y) {
      for (int x = r.left; x < std::min<int>(r.right, width); ++x) {
        inside.push_back(pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF);
      }
    }
    return inside;
  };
  const std::vector<uint32_t> keyByKey = keyboardPixels();
  ASSERT_FALSE(keyByKey.empty());
  keyboard->UpdateControl(1);
  PumpUntil([&] { return keyboard->GetUpdate() != 0; });
  ASSERT_TRUE(PumpUntilSettled());
  const std::vector<uint32_t> repainted = keyboardPixels();
  ASSERT_EQ(keyByKey.size(), repainted.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < keyByKey.size(); ++i) differing += keyByKey[i] != repainted[i];
  EXPECT_EQ(differing, 0u) << "pixels that differ from a whole repaint";

  // Over a stale cache the whole picture is drawn again, with every colour.
  keyboard->UpdateControl(1);
  keyboard->SetKeyColor(kSpace, 0x00FFFF);
  keyboard->ShowChangedKeys();
  EXPECT_EQ(keyboard->GetKeysLastShown(), -1);
  EXPECT_EQ(ShownOnOutline(kSpace), ArgbFromColorRef(0x00FFFF));
  EXPECT_EQ(served(kSpace), ArgbFromColorRef(0x00FFFF));
  EXPECT_EQ(served(kEsc), ArgbFromColorRef(0xFFFFFF));
}

// Recoloured keys go straight to the screen, one put a frame and none for
// a frame that changes nothing, and the picture drawn again afterwards from
// the control's cache (a window repaint, as after an expose) shows them as
// they were put.
TEST_F(LivePreviewTest, KeysPutStraightOnTheScreenStayInTheNextRepaint) {
  ASSERT_TRUE(PumpUntil([&] { return keyboard->GetUpdate() != 0; }));
  ASSERT_TRUE(PumpUntilIdle());
  platform::Window* window = dialog.GetNativeWindow();
  const auto keyboardOnServer = [&] {
    std::vector<uint32_t> pixels, inside;
    int width = 0, height = 0;
    if (!window->CaptureContents(pixels, width, height)) return inside;
    const CRect r = keyboard->GetRect();
    for (int y = r.top; y < std::min<int>(r.bottom, height); ++y) {
      for (int x = r.left; x < std::min<int>(r.right, width); ++x) {
        inside.push_back(pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF);
      }
    }
    return inside;
  };
  const std::vector<uint32_t> before = keyboardOnServer();
  ASSERT_FALSE(before.empty());
  const struct {
    COLORREF everyKey;
    COLORREF esc;
    int presents;
  } frames[] = {
      {0x00FF00, 0x00FF00, 1},
      {0x00FF00, 0x0000FF, 1},
      {0x00FF00, 0x0000FF, 0},  // nothing changed: nothing is sent
      {0xFF00FF, 0xFFFFFF, 1},
  };
  for (const auto& frame : frames) {
    for (KEY_INFO* key : keyboard->GetKeyItems()) keyboard->SetKeyColor(key->keyCode, frame.everyKey);
    keyboard->SetKeyColor(0x29, frame.esc);
    const uint64_t presents = window->PresentCount();
    keyboard->ShowChangedKeys();
    // Counted before the loop runs: a repaint would come later, from it.
    EXPECT_EQ(window->PresentCount() - presents, static_cast<uint64_t>(frame.presents));
  }
  EXPECT_FALSE(platform::RepaintPending());
  const std::vector<uint32_t> put = keyboardOnServer();
  ASSERT_EQ(put.size(), before.size());
  EXPECT_NE(put, before);
  // The window's image, read now, is what the server shows, also where the
  // server filled the keys' sides itself.
  {
    const Canvas& image = dialog.Screen();
    const CRect r = keyboard->GetRect();
    std::size_t differing = 0, at = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x, ++at) {
        if (at < put.size()) differing += (image.GetPixel(x, y) & 0xFFFFFF) != put[at];
      }
    }
    EXPECT_EQ(differing, 0u) << "pixels of the window's image that differ from the screen";
  }
  const uint64_t presents = window->PresentCount();
  dialog.GetPaintManager().Invalidate();
  ASSERT_TRUE(PumpUntil([&] { return window->PresentCount() > presents; }));
  ASSERT_TRUE(PumpUntilIdle());
  const std::vector<uint32_t> repainted = keyboardOnServer();
  ASSERT_EQ(repainted.size(), put.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < put.size(); ++i) differing += put[i] != repainted[i];
  EXPECT_EQ(differing, 0u) << "pixels a repaint from the cache shows otherwise";
}

// A control over the picture keeps what it shows: changed keys under it
// are painted with it, not copied over it.
TEST_F(LivePreviewTest, ChangedKeyUnderAnotherControlIsRepaintedWithIt) {
  PumpUntil([&] { return keyboard->GetUpdate() != 0; });
  ASSERT_TRUE(PumpUntilSettled());
  KEY_INFO* esc = nullptr;
  for (KEY_INFO* key : keyboard->GetKeyItems()) {
    if (key->keyCode == 0x29) esc = key;
  }
  ASSERT_NE(esc, nullptr);
  const CRect r = keyboard->KeyWindowRect(*esc);
  // A magenta patch over the left half of Esc, drawn after the picture.
  const CRect patch(r.left - 4, r.top - 4, (r.left + r.right) / 2, r.bottom + 4);
  MControl* cover = dialog.CreateControl(L"CArea", 900, patch, L"", 1, 1);
  ASSERT_NE(cover, nullptr);
  static_cast<CArea*>(cover)->SetTransparent(0, 0, RGB(255, 0, 255));
  cover->UpdateControl(1);
  ASSERT_TRUE(PumpUntilSettled());
  keyboard->SetKeyColor(0x29, 0x00FF00);
  keyboard->ShowChangedKeys();
  EXPECT_EQ(ShownOnOutline(0x29), ArgbFromColorRef(0x00FF00));
  ASSERT_TRUE(PumpUntilSettled());
  EXPECT_EQ(dialog.Screen().GetColor(r.left + 2, (r.top + r.bottom) / 2), ArgbFromColorRef(RGB(255, 0, 255)));
}

TEST(LiveColourMailboxTest, LatestColoursWinAndOneMessageWaitsAtATime) {
  struct Recorder : platform::MessageTarget {
    void PostMessage(uint32_t message, uintptr_t, intptr_t) override { messages.push_back(message); }
    std::vector<uint32_t> messages;
  } recorder;
  LiveColourMailbox mailbox(&recorder, 1234);
  mailbox.Deliver({{4, 0x01}});
  mailbox.Deliver({{4, 0x02}});
  EXPECT_EQ(recorder.messages, std::vector<uint32_t>{1234});
  const auto taken = mailbox.Take();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].rgb, 0x02u);
  EXPECT_TRUE(mailbox.Take().empty());
  mailbox.Deliver({{4, 0x03}});
  EXPECT_EQ(recorder.messages.size(), 2u);
}

// The worker and the preview hand the same few buffers round: after the
// first frames no frame brings storage that was not there before, and each
// frame's colours arrive whole.
TEST(LiveColourMailboxTest, FramesReuseTheirStorage) {
  LiveColourMailbox mailbox(nullptr, 0);
  std::vector<KeyColour> making, taken, shown;
  std::set<const KeyColour*> storage;
  for (int frame = 0; frame < 20; ++frame) {
    for (std::uint32_t key = 0; key < 87; ++key) making.push_back({key, static_cast<std::uint32_t>(frame)});
    // Four buffers go round (being made, in the mailbox, taken, shown).
    if (frame >= 4) {
      EXPECT_TRUE(storage.count(making.data())) << "frame " << frame << " allocated";
    }
    storage.insert(making.data());
    mailbox.DeliverReusing(making);
    EXPECT_TRUE(making.empty());
    ASSERT_TRUE(mailbox.TakeInto(taken));
    ASSERT_EQ(taken.size(), 87u);
    EXPECT_EQ(taken.back().rgb, static_cast<std::uint32_t>(frame));
    shown.swap(taken);
    EXPECT_FALSE(mailbox.TakeInto(taken));
  }
}

}  // namespace
