// The in-place editor with typed input: ASCII, a Turkish letter under the
// Turkish layout, a dead-key accent, the desktop clipboard shared with
// another program, the selection, and the three ways editing ends.
#include <gtest/gtest.h>

#include <future>

#include "ControlsTestSupport.h"
#include "platform/Clipboard.h"
#include "platform/TextConvert.h"
#include "toolkit/controls/InPlaceEdit.h"

namespace {

class InPlaceEditTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    if (IsSkipped()) return;
    editor = std::make_unique<InPlaceEdit>(dialog.GetNativeWindow());
    font = TextFont{Manager().FindTempFont(::Manager::GetFontName().c_str()), 14, 0};
    editor->SetFont(font);
    editor->SetOnChange([this] { ++changes; });
    editor->SetOnEnd([this](InPlaceEdit::EndReason reason) { ends.push_back(reason); });
  }
  void TearDown() override {
    if (layoutChanged) SetLayout("us");
    editor.reset();
  }
  // Opens the editor and waits until it holds the keyboard focus.
  void Open(const std::wstring& text) {
    ASSERT_TRUE(editor->Open(kBox, text));
    PointAt(dialog, CPoint(kBox.left + 20, kBox.top + 10));
    ASSERT_TRUE(EditorTakesKeys(*editor));
  }
  // Runs a shell command while the loop keeps serving the clipboard.
  std::string RunPumping(const std::string& command) {
    auto result = std::async(std::launch::async, [command] {
      std::string out;
      if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        pclose(pipe);
      }
      return out;
    });
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) platform::PumpMessages(10);
    return result.get();
  }

  static constexpr CRect kBox = CRect(40, 40, 240, 66);
  std::unique_ptr<InPlaceEdit> editor;
  TextFont font;
  int changes = 0;
  std::vector<InPlaceEdit::EndReason> ends;
  bool layoutChanged = false;
};

TEST_F(InPlaceEditTest, TypedTextBackspaceAndEnter) {
  Open(L"Macro");
  Type(" two");
  EXPECT_EQ(editor->GetText(), L"Macro two");
  Press(VirtualKey::Back);
  Type("O");
  EXPECT_EQ(editor->GetText(), L"Macro twO");
  EXPECT_EQ(changes, 6);
  Press(VirtualKey::Return);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0], InPlaceEdit::EndReason::Enter);
  EXPECT_FALSE(editor->IsOpen());
  EXPECT_EQ(editor->GetText(), L"Macro twO");
}

TEST_F(InPlaceEditTest, EscapePutsTheOldTextBack) {
  Open(L"Delay 10");
  Press(VirtualKey::LetterA, {VirtualKey::Control});
  Type("gone");
  EXPECT_EQ(editor->GetText(), L"gone");
  Press(VirtualKey::Escape);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0], InPlaceEdit::EndReason::Escape);
  EXPECT_EQ(editor->GetText(), L"Delay 10");
}

TEST_F(InPlaceEditTest, ShiftArrowsAndHomeSelectThenTypingReplaces) {
  Open(L"abcdef");
  Press(VirtualKey::Left, {VirtualKey::Shift});
  Press(VirtualKey::Left, {VirtualKey::Shift});
  Type("X");
  EXPECT_EQ(editor->GetText(), L"abcdX");
  Press(VirtualKey::Home, {VirtualKey::Shift});
  Press(VirtualKey::Delete);
  EXPECT_EQ(editor->GetText(), L"");
  Type("z");
  Press(VirtualKey::Home);
  Type("y");
  EXPECT_EQ(editor->GetText(), L"yz");
}

TEST_F(InPlaceEditTest, MouseDragAndDoubleClickSelect) {
  Open(L"first second");
  const int y = kBox.top + kBox.Height() / 2;
  // A double click on the second word selects it.
  const int secondX = static_cast<int>(Canvas::MeasureText(L"first sec", font, TextFormat{}).logicalWidth);
  const CPoint onSecond(kBox.left + 3 + secondX, y);
  PointAt(dialog, onSecond);
  for (int i = 0; i < 2; ++i) {
    platform::SynthesizeButton(1, true);
    platform::SynthesizeButton(1, false);
  }
  const CPoint pressedAt = dialog.ClientToScreen(onSecond);
  EXPECT_TRUE(PumpUntil([&] { return editor->GetEditText().GetSelectedText() == L"second"; }))
      << "selected: " << platform::ToUtf8(editor->GetEditText().GetSelectedText());
  // A drag from the left edge to the middle selects from the start; its
  // press comes no sooner than a user's would after the double click.
  PressSpacing::Get().Pressed(1, pressedAt.x, pressedAt.y);
  PointAt(dialog, CPoint(kBox.left + 1, y));
  Button(true);
  PointAt(dialog, onSecond);
  Button(false);
  EXPECT_EQ(editor->GetEditText().GetSelectedText(), L"first sec");
}

TEST_F(InPlaceEditTest, TurkishLayoutTypesGBreve) {
  ASSERT_TRUE(SetLayout("tr"));
  layoutChanged = true;
  ASSERT_TRUE(PumpUntilSettled());  // the program has read the new key map
  Open(L"De");
  // The key right of P is "ğ" on the Turkish Q layout.
  ASSERT_TRUE(SendAndWait([] { return platform::SynthesizeKeycode(34, true); }));
  ASSERT_TRUE(SendAndWait([] { return platform::SynthesizeKeycode(34, false); }));
  Type("er");
  EXPECT_EQ(editor->GetText(), L"De\u011Fer");
}

TEST_F(InPlaceEditTest, DeadKeyComposesAnAccent) {
  ASSERT_TRUE(SetLayout("us", "intl"));
  layoutChanged = true;
  ASSERT_TRUE(PumpUntilSettled());  // the program has read the new key map
  Open(L"caf");
  // On the international layout the apostrophe key is a dead acute.
  // Pressed and released as one stroke, then handled.
  platform::SynthesizeKeycode(48, true);
  platform::SynthesizeKeycode(48, false);
  ASSERT_TRUE(PumpUntilSettled());
  Type("e");
  EXPECT_EQ(editor->GetText(), L"caf\u00E9");
}

TEST_F(InPlaceEditTest, ClipboardWithAnotherProgram) {
  if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "xclip is not installed";
  // Another program's text pasted in.
  RunPumping("printf 'from xclip' | xclip -selection clipboard -i -loops 1 >/dev/null 2>&1 & sleep 0.3");
  Open(L"<");
  Press('V', {VirtualKey::Control});
  EXPECT_EQ(editor->GetText(), L"<from xclip");
  // Our copy read by the other program.
  Press(VirtualKey::Left, {VirtualKey::Shift, VirtualKey::Control});
  Press('C', {VirtualKey::Control});
  EXPECT_EQ(RunPumping("timeout 3 xclip -selection clipboard -o"), "xclip");
  // Cut takes it out; paste puts it back twice.
  Press('X', {VirtualKey::Control});
  EXPECT_EQ(editor->GetText(), L"<from ");
  Press('V', {VirtualKey::Control});
  Press('V', {VirtualKey::Control});
  EXPECT_EQ(editor->GetText(), L"<from xclipxclip");
}

TEST_F(InPlaceEditTest, LimitDigitsAndPasswordRules) {
  editor->SetLimitText(4);
  editor->SetNumberOnly(true);
  Open(L"");
  Type("1a2b345");
  EXPECT_EQ(editor->GetText(), L"1234");
  Press(VirtualKey::Return);
  editor->SetNumberOnly(false);
  editor->SetLimitText(0);
  editor->SetPassword(true, L'*');
  platform::SetClipboardText(L"before");
  ASSERT_TRUE(PumpUntilSettled());
  Open(L"secret");
  Press(VirtualKey::LetterA, {VirtualKey::Control});
  Press('C', {VirtualKey::Control});
  std::wstring clip;
  ASSERT_TRUE(platform::GetClipboardText(clip));
  EXPECT_EQ(clip, L"before");  // a password is never copied
}

TEST_F(InPlaceEditTest, AClickElsewhereEndsEditingWithTheTypedText) {
  Open(L"name");
  Type("x");
  Click(dialog, CPoint(400, 300));
  ASSERT_TRUE(PumpUntil([&] { return !ends.empty(); }));
  EXPECT_EQ(ends[0], InPlaceEdit::EndReason::FocusLost);
  EXPECT_EQ(editor->GetText(), L"namex");
  EXPECT_FALSE(editor->IsOpen());
}

TEST_F(InPlaceEditTest, KeysTypedAsTheEditorOpensGoIntoIt) {
  // A quick user types on the moment a field opens: the server hands those
  // keys to the dialog, which had the focus when they were typed.
  ASSERT_TRUE(PumpUntil([&] { return dialog.GetNativeWindow()->IsVisible(); }));
  // The server takes these requests in order: the dialog has the focus,
  // the editor is mapped, and the keys come before the program has read
  // that the editor is on the screen (only then can it take the focus).
  dialog.GetNativeWindow()->SetFocus();
  ASSERT_TRUE(editor->Open(kBox, L""));
  for (const int vk : {int{VirtualKey::LetterA}, VirtualKey::LetterA + 1, VirtualKey::LetterA + 2,
                       int{VirtualKey::Return}}) {
    platform::SynthesizeKey(vk, true);
    platform::SynthesizeKey(vk, false);
  }
  const bool ended = PumpUntil([&] { return !ends.empty(); });
  EXPECT_EQ(editor->GetText(), L"abc");
  ASSERT_TRUE(ended) << "the editor got no Enter";
  EXPECT_EQ(ends[0], InPlaceEdit::EndReason::Enter);
}

TEST_F(InPlaceEditTest, CaretAndTextArePainted) {
  editor->SetColors(0xFFFFFFFF, 0xFF061835);
  Open(L"");
  // Empty: only the background and the caret near the left edge.
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  auto lightPixels = [&] {
    EXPECT_TRUE(editor->GetWindow().CaptureContents(pixels, w, h));
    int light = 0;
    for (uint32_t p : pixels) light += ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0;
    return light;
  };
  ASSERT_TRUE(PumpUntilSettled());
  const int empty = lightPixels();
  Type("WWW");
  ASSERT_TRUE(PumpUntilSettled());
  EXPECT_GT(lightPixels(), empty + 20);
  EXPECT_GT(editor->GetCaretX(), 20);
}

}  // namespace
