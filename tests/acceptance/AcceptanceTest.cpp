#include "AcceptanceTest.h"

#include <chrono>
#include <cmath>
#include <filesystem>

#include "platform/SyntheticInput.h"
#include "platform/UiLoop.h"
#include "TypedKeys.h"
#include "platform/VirtualKeys.h"

namespace {

std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

}  // namespace

void AcceptanceTest::SetUp() {
  if (!platform::HasDisplay()) GTEST_SKIP() << "no X server: the acceptance journeys need Xvfb";
  for (const char* folder : {"home", "home/.config", "home/.local/share", "home/exports", "run", "logs", "programs"}) {
    std::filesystem::create_directories(Path(folder));
  }
  std::filesystem::permissions(Path("run"), std::filesystem::perms::owner_all);
  m_keyboard.ClearState();
  m_keyboard.ClearTrace();
  Plug(true);
}

void AcceptanceTest::TearDown() {
  if (HasFailure()) {
    if (const char* folder = std::getenv("KESTREL_ACCEPTANCE_SHOTS")) {
      SaveScreen(std::string(folder) + "/" + TestName() + ".png");
    }
    if (auto log = ReadTextFile(Path("logs/kestrel.log")); log && !log->empty()) {
      std::fprintf(stderr, "kestrel said:\n%s\n", log->c_str());
    }
  }
  m_program.Stop();
}

std::map<std::string, std::string> AcceptanceTest::ProgramEnvironment() const {
  std::map<std::string, std::string> environment{{"HOME", Path("home")},
          {"XDG_CONFIG_HOME", Path("home/.config")},
          {"XDG_DATA_HOME", Path("home/.local/share")},
          {"XDG_RUNTIME_DIR", Path("run")},
          {"LANG", "en_US.UTF-8"},
          {"LC_ALL", ""},
          {"LC_MESSAGES", ""},
          {"LANGUAGE", ""},
          // No session bus: the tray is the XEmbed one a journey may start.
          {"DBUS_SESSION_BUS_ADDRESS", ""},
          // Nor zenity or kdialog: files are asked for with the program's
          // own dialog.
          {"PATH", Path("programs")},
          {"LD_PRELOAD", KESTREL_VK_LIBRARY},
          {"KESTREL_DEVICE_MONITOR", "poll"},
          // The desktop's scale is the journey's choice, not the caller's.
          {"GDK_SCALE", ""},
          {"QT_SCALE_FACTOR", ""}};
  for (const auto& [name, value] : m_extraEnvironment) environment[name] = value;
  return environment;
}

int AcceptanceTest::ToScreen(int logical) const {
  return static_cast<int>(std::floor((logical + 0.5) * m_scale));
}

bool AcceptanceTest::StartProgram(bool waitForKeyboard) {
  if (!m_program.Start(KESTREL_PROGRAM, {}, ProgramEnvironment(), Path("logs/kestrel.log"))) return false;
  if (!WaitUntil([this] { return FindWindow(); }, kWaitMs)) return false;
  if (!waitForKeyboard) return true;
  // Detection selects the key page, whose profile list marks the current
  // profile.  The window is looked up again meanwhile: it is placed in the
  // middle of the screen after it first shows.
  return WaitUntil(
      [this] {
        return FindWindow() && NearColour(Pixel(screen_map::ProfileRow(0)), screen_map::kSelectedRow, 24);
      },
      kDetectionMs);
}

bool AcceptanceTest::StartSecond(KestrelProcess& second) {
  return second.Start(KESTREL_PROGRAM, {}, ProgramEnvironment(), Path("logs/second.log"));
}

std::string AcceptanceTest::RunCtl(const std::vector<std::string>& arguments, int* exitCode) {
  const std::string log = Path("logs/kestrelctl.out");
  std::filesystem::remove(log);
  KestrelProcess ctl;
  if (!ctl.Start(KESTRELCTL, arguments, ProgramEnvironment(), log)) return {};
  const auto code = ctl.WaitForExit(20000);
  if (exitCode) *exitCode = code.value_or(-1);
  return ReadTextFile(log).value_or("");
}

bool AcceptanceTest::FindWindow() {
  const auto windows = MainWindows();
  if (windows.size() != 1) return false;
  m_window = windows.front();
  return true;
}

namespace {

// The program's shown windows named after it (the title may carry the
// profile's name after it), split by whether they have the main window's
// size at the desktop's scale.
std::vector<ShownWindow> ProgramWindows(double scale, bool mainSize, const std::string& title) {
  std::vector<ShownWindow> windows;
  const int width = static_cast<int>(std::lround(screen_map::kWindowWidth * scale));
  const int height = static_cast<int>(std::lround(screen_map::kWindowHeight * scale));
  for (const ShownWindow& window : ShownWindows(title)) {
    if ((window.width == width && window.height == height) == mainSize) windows.push_back(window);
  }
  return windows;
}

}  // namespace

std::vector<ShownWindow> AcceptanceTest::MainWindows() const {
  // The tray icon's window carries the program's name too.
  return ProgramWindows(m_scale, true, "Kestrel");
}

std::vector<ShownWindow> AcceptanceTest::TrayIcons() const { return ProgramWindows(m_scale, false, "Kestrel.*"); }

unsigned long AcceptanceTest::WaitForTrayIcon() {
  unsigned long icon = 0;
  WaitUntil(
      [&] {
        const std::vector<ShownWindow> icons = TrayIcons();
        icon = icons.empty() ? 0 : icons.front().id;
        return icon != 0;
      },
      kWaitMs);
  return icon;
}

void AcceptanceTest::Click(ClientPoint point, int button) {
  // While the wait dialog is up the program takes no clicks; a user waits
  // for it to go, and so does the journey.
  WaitUntil([] { return ShownWindows("WaitDlg").empty(); }, kWaitMs);
  ClickScreen(m_window.x + ToScreen(point.x), m_window.y + ToScreen(point.y), button);
}

void AcceptanceTest::ClickScreen(int x, int y, int button) {
  // The server hands the program the move, the press and the release in
  // this order however fast they come, as it does for a quick user.
  platform::SynthesizeMouseMove(x, y);
  platform::SynthesizeButton(button, true);
  platform::SynthesizeButton(button, false);
}

bool AcceptanceTest::ClickInWindow(const std::string& title, ClientPoint point, int timeoutMs) {
  std::vector<ShownWindow> windows;
  if (!WaitUntil([&] { return !(windows = ShownWindows(title)).empty(); }, timeoutMs)) return false;
  // The program's dialogs take the keyboard once they are placed and
  // drawn: a click before that could land where the window was mapped.
  const unsigned long shown = windows.front().id;
  if (!WaitUntil([&] { return FocusedWindow() == shown; }, timeoutMs)) return false;
  windows = ShownWindows(title);
  if (windows.empty()) return false;
  const ShownWindow main = m_window;
  m_window = windows.front();
  Click(point);
  m_window = main;
  return true;
}

bool AcceptanceTest::ChooseMenuRow(int row, int rows) {
  std::vector<ShownWindow> menus;
  if (!WaitUntil([&] { return !(menus = ShownWindows("Menu Window")).empty(); }, kWaitMs)) return false;
  const ShownWindow main = m_window;
  m_window = menus.front();
  // Rows of equal height: the middle of the row.
  Click({m_window.width / 2, m_window.height * (2 * row + 1) / (2 * rows)});
  m_window = main;
  return WaitUntil([] { return ShownWindows("Menu Window").empty(); }, kWaitMs);
}

bool AcceptanceTest::OpenActivationDialog(int row) {
  const bool menuShown = WaitUntil(
      [&] {
        Click(screen_map::ProfileRow(row), 3);
        return WaitUntil([&] { return !ShownWindows("Menu Window").empty(); }, 1500);
      },
      kWaitMs);
  // The profile menu's only row.
  if (!menuShown || !ChooseMenuRow(0, 1)) return false;
  return WaitUntil(
      [] {
        const std::vector<ShownWindow> dialogs = ShownWindows("ActivationDlg");
        return !dialogs.empty() && FocusedWindow() == dialogs.front().id;
      },
      kWaitMs);
}

void AcceptanceTest::SwitchFirstRuleOffFromTheField() {
  for (int i = 0; i < 3; ++i) Type(VirtualKey::Tab);
  Type(VirtualKey::Up);
  for (int i = 0; i < 2; ++i) Type(VirtualKey::Tab);
  Type(VirtualKey::Space);
}

int AcceptanceTest::StoredCurrentProfile() {
  const auto profiles = nlohmann::json::parse(RunCtl({"profiles", "list", "--json"}), nullptr, false);
  if (!profiles.is_array()) return 0;
  for (const auto& profile : profiles) {
    if (profile.value("current", false)) return profile.value("id", 0);
  }
  return 0;
}

void AcceptanceTest::Type(int virtualKey) {
  platform::SynthesizeKey(virtualKey, true);
  platform::SynthesizeKey(virtualKey, false);
}

void AcceptanceTest::TypeText(const std::string& text) {
  for (const char c : text) {
    const int vk = VirtualKeyOfChar(c);
    ASSERT_NE(vk, 0) << "no key types '" << c << "'";
    Type(vk);
  }
}

bool AcceptanceTest::AnswerFileQuestion(const std::string& title, const std::string& suggested,
                                        const std::string& path) {
  std::vector<ShownWindow> shown;
  if (!WaitUntil([&] { return !(shown = ShownWindows(title)).empty(); }, kWaitMs)) return false;
  // The dialog takes the keyboard once it is first painted; typing before
  // that would go to the main window.
  const unsigned long dialog = shown.front().id;
  if (!WaitUntil([&] { return FocusedWindow() == dialog; }, kWaitMs)) return false;
  // The suggested name goes key by key; one more Backspace would open the
  // folder above.
  for (size_t i = 0; i < suggested.size(); ++i) Type(VirtualKey::Back);
  TypeText(path);
  Type(VirtualKey::Return);
  return WaitUntil([&] { return ShownWindows(title).empty(); }, kWaitMs);
}

bool AcceptanceTest::AnswerMessageBox() {
  std::vector<ShownWindow> boxes;
  if (!WaitUntil([&] { return !(boxes = ShownWindows("MessageBox")).empty(); }, kWaitMs)) return false;
  const unsigned long box = boxes.front().id;
  if (!WaitUntil([&] { return FocusedWindow() == box; }, kWaitMs)) return false;
  Type(VirtualKey::Return);
  return WaitUntil([] { return ShownWindows("MessageBox").empty(); }, kWaitMs);
}

uint32_t AcceptanceTest::Pixel(ClientPoint point) {
  if (!m_screen.Capture()) return 0;
  return m_screen.At(m_window.x + ToScreen(point.x), m_window.y + ToScreen(point.y));
}

int AcceptanceTest::CountPixels(ClientBox box, const std::function<bool(uint32_t)>& test) {
  if (!m_screen.Capture()) return -1;
  return m_screen.Count(m_window.x + ToScreen(box.left), m_window.y + ToScreen(box.top),
                        m_window.x + ToScreen(box.right), m_window.y + ToScreen(box.bottom), test);
}

int AcceptanceTest::CountBright(ClientBox box, int brightness) {
  return CountPixels(box, [brightness](uint32_t c) { return Brightness(c) >= brightness; });
}

bool AcceptanceTest::WaitForPixel(ClientPoint point, uint32_t colour, int timeoutMs, int tolerance) {
  return WaitUntil([&] { return NearColour(Pixel(point), colour, tolerance); }, timeoutMs);
}

bool AcceptanceTest::WaitForPixelGone(ClientPoint point, uint32_t colour, int timeoutMs, int tolerance) {
  return WaitUntil([&] { return !NearColour(Pixel(point), colour, tolerance); }, timeoutMs);
}

nlohmann::json AcceptanceTest::State() const {
  const std::string text = m_keyboard.StateText();
  if (text.empty()) return nlohmann::json::object();
  // The simulator replaces the file whole; a read that meets a half-written
  // one counts as no state yet.
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  return parsed.is_discarded() ? nlohmann::json::object() : parsed;
}

bool AcceptanceTest::WaitForState(const std::function<bool(const nlohmann::json&)>& test, int timeoutMs) {
  return WaitUntil([&] { return test(State()); }, timeoutMs);
}

void AcceptanceTest::Plug(bool connected) {
  m_keyboard.Set("keyboard=" + TestName() + "\nmodes=" + (connected ? "0" : "") + "\n");
}

bool AcceptanceTest::WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  // A journey's conditions start kestrelctl or read the keyboard's state
  // file: looked at less often than a plain variable would be.
  return PollUntil(condition, std::chrono::milliseconds(timeoutMs), std::chrono::milliseconds(50));
}

