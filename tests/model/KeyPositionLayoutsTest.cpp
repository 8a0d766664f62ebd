// Key positions under the US, German, French and Turkish XKB layouts: every
// key of the 87-key board has a virtual key, the same one on every layout,
// and its name is the one the active layout prints.  The layouts are set on
// an X server of this test's own, since changing the keyboard map of the
// shared test display would disturb the tests running beside this one.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/PrivateDisplay.h"
#include "model/KeyCodes.h"
#include "model/VirtualKeyName.h"
#include "platform/XKeyTable.h"
#include "platform/linux/ui/XkbKeyNameSource.h"

// Last: Xlib's macros (None, Button4 ...) would break the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>


namespace {

constexpr int kFnKeyCode = 0xAF;  // handled inside the keyboard; no host key

// The key codes of the shipped 87-key board, in file order.
std::vector<int> BoardKeyCodes() {
  std::ifstream file(std::string(KESTREL_SOURCE_DIR) + "/data/layouts/K87.xml");
  std::stringstream text;
  text << file.rdbuf();
  const std::string xml = text.str();
  std::vector<int> codes;
  const std::regex code(R"re(<key code="([0-9A-Fa-f]+)")re");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), code); it != std::sregex_iterator(); ++it) {
    codes.push_back(std::stoi((*it)[1].str(), nullptr, 16));
  }
  return codes;
}

// Per board key: its X keycode, found through the position table.
std::map<int, unsigned> KeycodesOfBoard(const std::vector<int>& codes) {
  std::map<int, unsigned> found;
  for (unsigned keycode = 8; keycode <= 255; ++keycode) {
    const int code = KeyCodeFromVirtualKey(platform::VirtualKeyFromKeyPosition(keycode));
    if (code != 0 && !found.count(code)) found[code] = keycode;
  }
  std::map<int, unsigned> board;
  for (int code : codes) board[code] = found.count(code) ? found[code] : 0;
  return board;
}

class KeyPositionLayouts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Start() points $DISPLAY at the new server; the other tests of this
    // program keep the test run's display.
    const char* display = std::getenv("DISPLAY");
    const std::string runDisplay = display ? display : "";
    s_server = new PrivateDisplay;
    const bool started = s_server->Start();
    if (display) setenv("DISPLAY", runDisplay.c_str(), 1); else unsetenv("DISPLAY");
    if (!started) {
      delete s_server;
      s_server = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete s_server;
    s_server = nullptr;
  }
  void SetUp() override {
    if (s_server == nullptr) GTEST_SKIP() << "Xvfb could not be started";
  }
  void TearDown() override {
    if (m_display) XCloseDisplay(m_display);
  }
  // A fresh connection after each layout change, so that no keyboard map
  // cached by Xlib is read.
  Display* UseLayout(const std::string& layout) {
    const bool set = s_server->SetLayout(layout);
    if (m_display) XCloseDisplay(m_display);
    m_display = set ? XOpenDisplay(s_server->Name().c_str()) : nullptr;
    return m_display;
  }

  static PrivateDisplay* s_server;
  Display* m_display = nullptr;
};

PrivateDisplay* KeyPositionLayouts::s_server = nullptr;

const char* const kLayouts[] = {"us", "de", "fr", "tr"};

TEST_F(KeyPositionLayouts, EveryBoardKeyHasOneVirtualKeyOnEveryLayout) {
  const std::vector<int> codes = BoardKeyCodes();
  ASSERT_EQ(codes.size(), 87u);
  const std::map<int, unsigned> board = KeycodesOfBoard(codes);

  // On the US layout the position table must agree with what XKB prints.
  Display* us = UseLayout("us");
  ASSERT_NE(us, nullptr);
  for (int code : codes) {
    if (code == kFnKeyCode) continue;
    const unsigned keycode = board.at(code);
    ASSERT_NE(keycode, 0u) << "no X key for board key 0x" << std::hex << code;
    const int printed = platform::VirtualKeyFromKeysym(
        static_cast<std::uint32_t>(XkbKeycodeToKeysym(us, static_cast<KeyCode>(keycode), 0, 0)));
    EXPECT_EQ(platform::VirtualKeyFromKeyPosition(keycode), printed) << "X keycode " << keycode;
    EXPECT_EQ(platform::KeycodeFromKeyPosition(printed), keycode) << "virtual key " << printed;
  }

  for (const char* layout : kLayouts) {
    Display* display = UseLayout(layout);
    ASSERT_NE(display, nullptr) << layout;
    platform::XkbKeyNameSource names(display);
    for (int code : codes) {
      if (code == kFnKeyCode) continue;
      const unsigned keycode = board.at(code);
      const int position = platform::VirtualKeyFromKeyPosition(keycode);
      EXPECT_EQ(KeyCodeFromVirtualKey(position), code) << layout << " key 0x" << std::hex << code;
      // The toolkit's key messages: the layout's symbol or, lacking a
      // virtual key, the position; never nothing.
      EXPECT_NE(platform::VirtualKeyFromKeycode(display, keycode, false), 0)
          << layout << " X keycode " << keycode;
      EXPECT_FALSE(VirtualKeyNameForRawInput(position, names).name.empty())
          << layout << " virtual key " << position;
    }
  }
}

TEST_F(KeyPositionLayouts, NamesFollowTheLayoutAndLettersStayForTheToolkit) {
  struct Case {
    int position;        // the key's virtual key, on every layout
    const wchar_t* us;   // the names the layouts print on it
    const wchar_t* de;
    const wchar_t* fr;
    const wchar_t* tr;
  };
  const Case cases[] = {
      {'Y', L"Y", L"Z", L"Y", L"Y"},
      {'Z', L"Z", L"Y", L"W", L"Z"},
      {'Q', L"Q", L"Q", L"A", L"Q"},
      {'A', L"A", L"A", L"Q", L"A"},
      {'M', L"M", L"M", L",", L"M"},
      {'1', L"1", L"1", L"&", L"1"},
      {'2', L"2", L"2", L"\u00c9", L"2"},
      {192, L"`", L"^", L"\u00b2", L"\""},  // German dead circumflex is named by its accent
      {186, L";", L"\u00d6", L"M", L"\u015e"},
      {219, L"[", L"\u00dc", L"^", L"\u011e"},
      {189, L"-", L"\u00df", L")", L"*"},
  };
  for (const char* layout : kLayouts) {
    Display* display = UseLayout(layout);
    ASSERT_NE(display, nullptr) << layout;
    platform::XkbKeyNameSource names(display);
    const std::string which = layout;
    for (const Case& c : cases) {
      const wchar_t* expected = which == "us" ? c.us : which == "de" ? c.de : which == "fr" ? c.fr : c.tr;
      const unsigned keycode = platform::KeycodeFromKeyPosition(c.position);
      ASSERT_NE(keycode, 0u) << c.position;
      EXPECT_EQ(platform::VirtualKeyFromKeyPosition(keycode), c.position);
      EXPECT_EQ(VirtualKeyNameForRawInput(c.position, names).name, expected) << layout << " " << c.position;
    }
  }

  // The toolkit keeps the printed letter: German Z sits where US has Y.
  Display* de = UseLayout("de");
  ASSERT_NE(de, nullptr);
  const unsigned yPlace = platform::KeycodeFromKeyPosition('Y');
  EXPECT_EQ(platform::VirtualKeyFromKeycode(de, yPlace, false), 'Z');
  EXPECT_EQ(platform::VirtualKeyFromKeyPosition(yPlace), 'Y');
  // The German "ß" key has no virtual key of its own: its position stands in.
  EXPECT_EQ(platform::VirtualKeyFromKeycode(de, platform::KeycodeFromKeyPosition(189), false), 189);
}

TEST_F(KeyPositionLayouts, KeypadDecimalAndEnterOnEveryLayout) {
  const unsigned decimal = platform::KeycodeFromKeyPosition(110);
  const unsigned enter = platform::KeycodeFromKeyPosition(108);
  ASSERT_NE(decimal, 0u);
  ASSERT_NE(enter, 0u);
  for (const char* layout : kLayouts) {
    Display* display = UseLayout(layout);
    ASSERT_NE(display, nullptr) << layout;
    // German and Turkish keypads print a comma there (KP_Separator).
    EXPECT_EQ(platform::VirtualKeyFromKeycode(display, decimal, true), 110) << layout;
    EXPECT_EQ(KeyCodeFromVirtualKey(platform::VirtualKeyFromKeycode(display, decimal, true)), 99) << layout;
    EXPECT_EQ(platform::VirtualKeyFromKeycode(display, enter, false), 108) << layout;
    EXPECT_EQ(KeyCodeFromVirtualKey(platform::VirtualKeyFromKeyPosition(enter)), 88) << layout;
  }
}

}  // namespace
