// The keyboard's light follows the desktop session: logind (python3-dbusmock
// on a private system bus) says the computer sleeps, wakes and locks, a
// stand-in screen saver on a private session bus says it is active, and
// the user leaves the computer alone and comes back with a key press, on
// X11 and on a Wayland compositor (a private headless sway, typed into by
// wtype's virtual keyboard).  What is checked is what the keyboard received
// (the virtual keyboard's decoded state and report log) and what the store
// holds.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "AcceptanceTest.h"
#include "SessionBuses.h"
#include "platform/SyntheticInput.h"
#include "platform/VirtualKeys.h"
#include "HeadlessSway.h"

namespace {

constexpr uint8_t kKeyMapCommand = 0x8D;
constexpr uint8_t kLightModeCommand = 0x88;
constexpr uint8_t kLightParameterCommand = 0x89;
constexpr uint8_t kCustomColourCommand = 0x8B;

bool IsCommand(const TraceLine& line, uint8_t command) {
  return line.kind == "output" && line.bytes.size() > 7 && line.bytes[1] == command;
}

// The first report of a chunked write (offset 0).
bool StartsWrite(const TraceLine& line, uint8_t command) {
  return IsCommand(line, command) && line.bytes[3] == 0 && line.bytes[4] == 0;
}

int Brightness(const nlohmann::json& state) {
  return state.contains("light") ? state["light"].value("brightness", -1) : -1;
}

}  // namespace

class SessionJourney : public AcceptanceTest {
 protected:
  void SetUp() override {
    AcceptanceTest::SetUp();
    if (IsSkipped()) return;
    if (!SessionBuses::HaveMock()) GTEST_SKIP() << "python3-dbusmock is not installed (scripts/install-deps.sh test)";
    ASSERT_TRUE(m_buses.Start(Path("logs")));
    for (const auto& [name, value] : m_buses.Environment()) m_extraEnvironment[name] = value;
  }

  // Starts the program, waits until it holds its delay lock, and stores a
  // light (the static mode at brightness 3) that the keyboard then shows;
  // that brightness.
  int StartWithStoredLight() {
    EXPECT_TRUE(StartProgram());
    EXPECT_TRUE(WaitUntil([this] { return m_buses.Count("take", "sleep") >= 1; }, kWaitMs)) << "no delay lock";
    int code = -1;
    RunCtl({"light", "set", std::to_string(kStaticMode), "--brightness", std::to_string(kStoredBrightness)}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(WaitForState([](const nlohmann::json& s) {
      return s.contains("light") && s["light"]["mode"] == kStaticMode && Brightness(s) == kStoredBrightness;
    })) << State().dump();
    return Brightness(State());
  }

  static constexpr int kStaticMode = 1;
  static constexpr int kStoredBrightness = 3;

  // The stored light as kestrelctl reads it.
  nlohmann::json StoredLight() { return nlohmann::json::parse(RunCtl({"light", "show", "--json"}), nullptr, false); }

  bool SetChoice(const std::string& event, const std::string& value) {
    int code = -1;
    RunCtl({"session", "set", event, value}, &code);
    return code == 0;
  }

  // The idle journey: with a one-minute idle time (300 ms here) the light
  // goes off, `input` (the first after it; false when it could not be
  // given) brings the stored light back, and after another quiet while it
  // goes off again until the idle choice is off.  Prints how soon the
  // light came back, `when` the input was given.
  void IdleOffAndBackOnInput(const char* when, const std::function<bool()>& input) {
    m_extraEnvironment["KESTREL_IDLE_MINUTE_MS"] = "300";
    const int stored = StartWithStoredLight();
    ASSERT_TRUE(SetChoice("idle", "1"));
    ASSERT_TRUE(WaitForState([](const nlohmann::json& s) { return Brightness(s) == 0; })) << State().dump();
    m_keyboard.ClearTrace();
    const int64_t given = MonotonicNanoseconds();
    ASSERT_TRUE(input());
    ASSERT_TRUE(WaitForState([&](const nlohmann::json& s) { return Brightness(s) == stored; })) << State().dump();
    const auto trace = m_keyboard.Trace("output");
    const auto back = std::find_if(trace.begin(), trace.end(), [&](const TraceLine& l) {
      return IsCommand(l, kLightParameterCommand) && l.bytes[7] == stored;
    });
    ASSERT_NE(back, trace.end());
    std::printf("idle light back %.1f ms %s\n", (back->nanoseconds - given) / 1e6, when);
    ASSERT_TRUE(WaitForState([](const nlohmann::json& s) { return Brightness(s) == 0; })) << State().dump();
    ASSERT_TRUE(SetChoice("idle", "off"));
    EXPECT_TRUE(WaitForState([&](const nlohmann::json& s) { return Brightness(s) == stored; })) << State().dump();
  }

  SessionBuses m_buses;
};

TEST_F(SessionJourney, SleepWaitsForTheOffLightAndWakingSendsEverythingOnce) {
  const int stored = StartWithStoredLight();
  ASSERT_GT(stored, 0);
  m_keyboard.ClearTrace();

  ASSERT_TRUE(m_buses.PrepareForSleep(true));
  ASSERT_TRUE(WaitUntil([this] { return m_buses.Count("release", "sleep") == 1; }, kWaitMs)) << "the delay was kept";
  int64_t released = 0;
  for (const auto& event : m_buses.DelayEvents()) {
    if (event.event == "release" && event.what == "sleep") released = event.nanoseconds;
  }
  // The dark light went out before the computer was let go.
  const auto trace = m_keyboard.Trace("output");
  const auto off = std::find_if(trace.begin(), trace.end(),
                                [](const TraceLine& l) { return IsCommand(l, kLightParameterCommand) && l.bytes[7] == 0; });
  ASSERT_NE(off, trace.end()) << "no dark light was written before sleep";
  EXPECT_LT(off->nanoseconds, released) << "the delay was let go before the dark light was written";
  EXPECT_EQ(Brightness(State()), 0);

  m_keyboard.ClearTrace();
  ASSERT_TRUE(m_buses.PrepareForSleep(false));
  ASSERT_TRUE(WaitForState([&](const nlohmann::json& s) { return Brightness(s) == stored; })) << State().dump();
  // A new delay for the next sleep.
  EXPECT_TRUE(WaitUntil([this] { return m_buses.Count("take", "sleep") == 2; }, kWaitMs));
  // The next sleep's dark light closes the wake-up's writes: what came
  // before it is everything the wake-up sent.
  ASSERT_TRUE(m_buses.PrepareForSleep(true));
  ASSERT_TRUE(WaitUntil([this] { return m_buses.Count("release", "sleep") == 2; }, kWaitMs));
  const auto woke = m_keyboard.Trace("output");
  const auto end = std::find_if(woke.begin(), woke.end(),
                                [](const TraceLine& l) { return IsCommand(l, kLightParameterCommand) && l.bytes[7] == 0; });
  ASSERT_NE(end, woke.end());
  const auto count = [&](auto test) { return std::count_if(woke.begin(), end, test); };
  EXPECT_EQ(count([](const TraceLine& l) { return StartsWrite(l, kKeyMapCommand); }), 1) << "key map";
  EXPECT_EQ(count([](const TraceLine& l) { return IsCommand(l, kLightModeCommand); }), 1) << "light mode";
  EXPECT_EQ(count([&](const TraceLine& l) { return IsCommand(l, kLightParameterCommand) && l.bytes[7] == stored; }), 1)
      << "light parameters";
  EXPECT_EQ(count([](const TraceLine& l) { return StartsWrite(l, kCustomColourCommand); }), 1) << "per-key colours";
}

TEST_F(SessionJourney, TheLockShowsEachChoiceAndUnlockingBringsTheStoredLightBack) {
  const int stored = StartWithStoredLight();
  const int storedMode = State()["light"]["mode"];
  struct Case {
    std::string choice;
    bool screenSaver;  // locked by the screen saver instead of logind's hint
    int mode;          // expected while locked; -1 the stored mode
    int brightness;    // expected while locked; -1 the stored brightness
  };
  const std::vector<Case> cases = {
      {"keep", false, -1, -1}, {"dim", false, -1, 1}, {"off", true, -1, 0}, {"mode:2", false, 2, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    ASSERT_TRUE(SetChoice("lock", c.choice));
    const auto lock = [&](bool locked) {
      return c.screenSaver ? m_buses.ScreenSaverActive(locked) : m_buses.SetLockedHint(locked);
    };
    m_keyboard.ClearTrace();
    ASSERT_TRUE(lock(true));
    if (c.brightness >= 0) {
      EXPECT_TRUE(WaitForState([&](const nlohmann::json& s) { return Brightness(s) == c.brightness; })) << State().dump();
    }
    if (c.mode >= 0) {
      EXPECT_TRUE(WaitForState([&](const nlohmann::json& s) { return s["light"]["mode"] == c.mode; })) << State().dump();
    }
    ASSERT_TRUE(lock(false));
    EXPECT_TRUE(WaitForState([&](const nlohmann::json& s) {
      return s["light"]["mode"] == storedMode && Brightness(s) == stored;
    })) << State().dump();
    if (c.choice == "keep") {
      // Keep writes nothing at all: wait for a later write to be sure.
      ASSERT_TRUE(SetChoice("lock", "dim"));
      ASSERT_TRUE(m_buses.SetLockedHint(true));
      ASSERT_TRUE(WaitForState([](const nlohmann::json& s) { return Brightness(s) == 1; }));
      const auto trace = m_keyboard.Trace("output");
      EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                              [](const TraceLine& l) { return IsCommand(l, kLightParameterCommand); }),
                1);
      ASSERT_TRUE(m_buses.SetLockedHint(false));
      ASSERT_TRUE(WaitForState([&](const nlohmann::json& s) { return Brightness(s) == stored; }));
    }
  }
  // Nothing of it reached the store.
  EXPECT_EQ(StoredLight().value("brightness", -1), stored);
}

TEST_F(SessionJourney, AChangeMadeWhileLockedIsShownAfterUnlocking) {
  const int stored = StartWithStoredLight();
  const int mode = State()["light"]["mode"];
  ASSERT_TRUE(SetChoice("lock", "off"));
  ASSERT_TRUE(m_buses.SetLockedHint(true));
  ASSERT_TRUE(WaitForState([](const nlohmann::json& s) { return Brightness(s) == 0; }));
  const int changed = stored == 2 ? 3 : 2;
  int code = -1;
  RunCtl({"light", "set", std::to_string(mode), "--brightness", std::to_string(changed)}, &code);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(StoredLight().value("brightness", -1), changed);
  // Still dark while locked.
  EXPECT_EQ(Brightness(State()), 0);
  ASSERT_TRUE(m_buses.SetLockedHint(false));
  EXPECT_TRUE(WaitForState([&](const nlohmann::json& s) { return Brightness(s) == changed; })) << State().dump();
}

TEST_F(SessionJourney, AKillWhileLockedLeavesTheStoredLight) {
  const int stored = StartWithStoredLight();
  ASSERT_TRUE(SetChoice("lock", "off"));
  ASSERT_TRUE(m_buses.SetLockedHint(true));
  ASSERT_TRUE(WaitForState([](const nlohmann::json& s) { return Brightness(s) == 0; }));
  m_program.Kill();
  EXPECT_EQ(StoredLight().value("brightness", -1), stored);
  // Unlocked meanwhile; the next start shows the stored light.
  ASSERT_TRUE(m_buses.SetLockedHint(false));
  m_keyboard.ClearState();
  ASSERT_TRUE(StartProgram());
  EXPECT_TRUE(WaitForState([&](const nlohmann::json& s) { return Brightness(s) == stored; })) << State().dump();
}

TEST_F(SessionJourney, IdlenessTurnsTheLightOffAndTheFirstKeyBringsItBack) {
  IdleOffAndBackOnInput("after the key press", [] {
    platform::SynthesizeKey(VirtualKey::Shift, true);
    platform::SynthesizeKey(VirtualKey::Shift, false);
    return true;
  });
}

// A sway session: the input goes to the compositor, which the X server's
// idle counter never hears of, so only the compositor's own idle
// notifications can tell.  sway 1.7 offers KDE's idle protocol, newer ones
// ext-idle-notify too.
TEST_F(SessionJourney, OnSwayIdlenessTurnsTheLightOffAndTheFirstKeyBringsItBack) {
  if (::access("/usr/bin/wtype", X_OK) != 0) GTEST_SKIP() << "wtype is not installed (scripts/install-deps.sh test)";
  wayland_test::HeadlessSway sway;
  if (!sway.Start()) GTEST_SKIP() << "headless sway cannot start here: " << sway.Error();
  // As a sway session sets them: the socket's bare name, found in the
  // runtime folder.
  m_extraEnvironment["WAYLAND_DISPLAY"] = std::filesystem::path(sway.WaylandSocket()).filename().string();
  m_extraEnvironment["XDG_RUNTIME_DIR"] = sway.RuntimeFolder();
  IdleOffAndBackOnInput("on sway after wtype started", [&] { return sway.RunClient({"wtype", "-k", "Shift_L"}); });
}

TEST_F(SessionJourney, TheSettingsPageChoosesTheLockLightAndRestoringDefaultsTakesItBack) {
  using namespace screen_map;
  const int stored = StartWithStoredLight();
  Click(kSettingsTab);
  // The lock screen's box, then the drop-down's second row (Dim).
  const ClientPoint lockBox{700, 514};
  const ClientPoint dimRow{700, 578};
  ASSERT_TRUE(WaitUntil([&] { return CountBright({565, 500, 820, 528}) > 20; }, kWaitMs)) << "no lock box";
  const auto lockIsDim = [&] {
    const auto choices = nlohmann::json::parse(RunCtl({"session", "show", "--json"}), nullptr, false);
    return choices.is_object() && choices.value("lock", "") == "dim";
  };
  // The window takes no click while its worker writes the stored light: like
  // a user, the journey opens the drop-down and picks Dim again when the
  // choice did not take.
  ASSERT_TRUE(WaitUntil(
      [&] {
        Click(lockBox);
        // The drop-down's last row (Off) lies below the page's boxes, where
        // nothing bright shows while it is closed.
        if (!WaitUntil([&] { return CountBright({565, 605, 820, 630}) > 10; }, 2000)) return false;
        Click(dimRow);
        return WaitUntil(lockIsDim, 2000);
      },
      kWaitMs))
      << "Dim was not chosen";
  // Followed at once.
  ASSERT_TRUE(m_buses.SetLockedHint(true));
  EXPECT_TRUE(WaitForState([](const nlohmann::json& s) { return Brightness(s) == 1; })) << State().dump();
  ASSERT_TRUE(m_buses.SetLockedHint(false));
  ASSERT_TRUE(WaitForState([&](const nlohmann::json& s) { return Brightness(s) == stored; })) << State().dump();

  // The window takes no clicks while its worker writes the light back:
  // like a user, the button is clicked again when no question came.
  ASSERT_TRUE(WaitUntil(
      [&] {
        Click(kRestoreDefaults);
        return ClickInWindow("MessageBox", kMessageBoxYes, 1000);
      },
      kWaitMs))
      << "no question before restoring";
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto choices = nlohmann::json::parse(RunCtl({"session", "show", "--json"}), nullptr, false);
        return choices.is_object() && choices.value("lock", "") == "keep";
      },
      kWaitMs));
  // The window follows the defaults: locking keeps the light.
  const int modeCommands = State().value("light_parameter_commands", 0);
  ASSERT_TRUE(m_buses.SetLockedHint(true));
  ASSERT_TRUE(SetChoice("suspend", "dim"));
  ASSERT_TRUE(m_buses.PrepareForSleep(true));
  // The sleep's light is the first light written after the lock: the lock wrote none.
  ASSERT_TRUE(WaitUntil([this] { return m_buses.Count("release", "sleep") == 1; }, kWaitMs));
  EXPECT_EQ(State().value("light_parameter_commands", 0), modeCommands + 1) << State().dump();
}

TEST_F(SessionJourney, TheBusSetsTheChoicesAndAnnouncesThem) {
  StartWithStoredLight();
  const auto session = m_buses.Environment().at("DBUS_SESSION_BUS_ADDRESS");
  const std::map<std::string, std::string> environment = {{"DBUS_SESSION_BUS_ADDRESS", session}};
  KestrelProcess monitor;
  const std::string monitorLog = Path("logs/monitor.log");
  // dbus-monitor writes each message out as it comes (gdbus monitor keeps
  // its output in a buffer when it goes to a file).
  ASSERT_TRUE(monitor.Start("/usr/bin/dbus-monitor",
                            {"--address", session,
                             "type='signal',interface='org.freedesktop.DBus.Properties',path='/org/kestrel/Kestrel'"},
                            environment, monitorLog));
  const auto run = [&](const std::vector<std::string>& arguments, std::string* output = nullptr) {
    KestrelProcess client;
    const std::string log = Path("logs/client.log");
    std::filesystem::remove(log);
    if (!client.Start("/usr/bin/gdbus", arguments, environment, log)) return -1;
    const int code = client.WaitForExit(kWaitMs).value_or(-1);
    if (output) {
      std::ifstream file(log);
      *output = std::string(std::istreambuf_iterator<char>(file), {});
    }
    return code;
  };
  const std::vector<std::string> call = {"call", "--session", "--dest", "org.kestrel.Kestrel", "--object-path",
                                         "/org/kestrel/Kestrel", "--method"};
  const auto method = [&](const std::string& name, const std::vector<std::string>& arguments, std::string* out) {
    std::vector<std::string> all = call;
    all.push_back(name);
    all.insert(all.end(), arguments.begin(), arguments.end());
    return run(all, out);
  };
  // The monitor is listening once it has said so (its NameAcquired).
  std::string out;
  ASSERT_TRUE(WaitUntil([&] { return ReadTextFile(monitorLog).value_or("").find("NameAcquired") != std::string::npos; },
                        kWaitMs));
  method("org.freedesktop.DBus.Properties.Get", {"org.kestrel.Session1", "LockLight"}, &out);
  EXPECT_NE(out.find("'keep'"), std::string::npos) << out;

  ASSERT_EQ(method("org.kestrel.Session1.SetLight", {"lock", "dim"}, &out), 0) << out;
  ASSERT_EQ(method("org.kestrel.Session1.SetIdleMinutes", {"5"}, &out), 0) << out;
  EXPECT_NE(method("org.kestrel.Session1.SetLight", {"lock", "bright"}, &out), 0);
  EXPECT_NE(out.find("InvalidArgs"), std::string::npos) << out;
  EXPECT_NE(method("org.kestrel.Session1.SetLight", {"lock", "mode:99"}, &out), 0);
  EXPECT_NE(out.find("NoSuchMode"), std::string::npos) << out;
  method("org.freedesktop.DBus.Properties.GetAll", {"org.kestrel.Session1"}, &out);
  EXPECT_NE(out.find("'LockLight': <'dim'>"), std::string::npos) << out;
  EXPECT_NE(out.find("'IdleMinutes': <5>"), std::string::npos) << out;
  // Stored, as kestrelctl reads it, and announced.
  const auto stored = nlohmann::json::parse(RunCtl({"session", "show", "--json"}), nullptr, false);
  EXPECT_EQ(stored.value("lock", ""), "dim") << stored.dump();
  EXPECT_EQ(stored.value("idle_minutes", -1), 5) << stored.dump();
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::string log = ReadTextFile(monitorLog).value_or("");
        const size_t changed = log.find("member=PropertiesChanged");
        const size_t name = log.find("\"LockLight\"", changed == std::string::npos ? log.size() : changed);
        return name != std::string::npos && log.find("\"dim\"", name) != std::string::npos;
      },
      kWaitMs))
      << ReadTextFile(monitorLog).value_or("");
  monitor.Stop();
}
