// The light page's picture following the live light: a worker thread makes
// music frames and hands each frame's key colours over; the picture on the
// real window shows them, frame after frame.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "KeyboardTestSupport.h"
#include "app/pages/LivePreview.h"
#include "lighting/LiveColourMailbox.h"
#include "lighting/LiveLightStep.h"
#include "lighting/Visualizer.h"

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
      PumpFor(40);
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

}  // namespace
