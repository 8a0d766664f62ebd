// The same light request through the four doors: the light page's request,
// a D-Bus SetMode call read as the bus reads it, an OpenRGB mode packet
// read as the lighting-program server reads it, and a kestrelctl run.  For
// a keyboard of every family, with and without brightness_max/speed_max in
// its description, every door must give the same answer and store the
// same row.
#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CtlRunner.h"
#include "VirtualKeyboardControl.h"
#include "app/Language.h"
#include "app/SdkLightRequest.h"
#include "app/bus/BusLightRequest.h"
#include "app/service/KeyboardService.h"
#include "app/service/LightRules.h"
#include "model/Configuration.h"
#include "model/DeviceDescription.h"
#include "model/LightRows.h"
#include "platform/TextConvert.h"
#include "sdk/SdkProtocol.h"
#include "store/SettingsStore.h"
#include "tests/common/TempFolder.h"

namespace {

using json = nlohmann::json;

constexpr int kBreathing = 2;  // brightness, speed, colour, multicolour, presets
constexpr int kMusic = 15;

// The keyboard's writer as the core sees it, connected by cable.
class CableWriter final : public DeviceQueue {
 public:
  explicit CableWriter(int deviceType) : m_deviceType(deviceType) {}
  void QueueTask(const DeviceRequest& request) override { tasks.push_back(request.task); }
  bool IsTaskWaiting(DeviceTask task) const override {
    for (const DeviceTask queued : tasks) {
      if (queued == task) return true;
    }
    return false;
  }
  PresenceState Presence() override {
    PresenceState state;
    state.deviceFound = true;
    state.modelPresent = true;
    state.connectionMode = 0;
    state.status = DeviceStatus::Present;
    return state;
  }
  int DeviceType() const override { return m_deviceType; }
  void NameLightMode(int) override {}
  std::vector<DeviceTask> tasks;

 private:
  int m_deviceType;
};

ServiceTexts EnglishTexts() {
  ServiceTexts texts;
  const std::wstring folder = platform::FromUtf8(KESTREL_RUNTIME_DIR "/language/");
  texts.shown = [folder](int id) { return ReadLanguageString(folder, 1033, kLanguageSection, id); };
  texts.english = texts.shown;
  return texts;
}

// One keyboard: a program folder with its config.xml and description, a
// kestrelctl beside them, and the description as the program reads it.
class Keyboard {
 public:
  Keyboard(int deviceType, bool withMaxima) : m_deviceType(deviceType) {
    const std::filesystem::path root = m_folder.Root();
    std::filesystem::create_directories(root / "layouts");
    std::string layout = ReadTextFile(KESTREL_RUNTIME_DIR "/layouts/K87.xml").value_or("");
    if (!withMaxima) {
      for (const char* attribute : {" brightness_max=\"4\"", " speed_max=\"4\""}) {
        const auto at = layout.find(attribute);
        if (at != std::string::npos) layout.erase(at, std::strlen(attribute));
      }
    }
    WriteTextFile((root / "layouts" / "K87.xml").string(), layout);
    WriteTextFile((root / "config.xml").string(),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><device.info><keyboard name=\"Kestrel K87\" "
                  "device_type=\"" + std::to_string(deviceType) +
                      "\" device_info=\"K87\"><mode value=\"0\" desc=\"Wired\" vid=\"0x1209\" pid=\"0x4B01\" "
                      "product_name=\"\" hid_interface=\"VID_1209&amp;PID_4B01&amp;MI_02\"/></keyboard>"
                      "</device.info><software name=\"Kestrel\"/></config>\n");
    std::filesystem::copy_file(KESTREL_RUNTIME_DIR "/kestrelctl", root / "kestrelctl");
    std::filesystem::create_directory_symlink(KESTREL_RUNTIME_DIR "/language", root / "language");
    const std::wstring folder = platform::FromUtf8(root.string() + "/");
    const Configuration configuration = ReadConfiguration(folder);
    loaded = LoadDeviceDescription(folder, deviceType, configuration.keyboards, features, layoutFile).loaded;
  }
  std::string Program() const { return (m_folder.Root() / "kestrelctl").string(); }
  int DeviceType() const { return m_deviceType; }

  bool loaded = false;
  DeviceFeatures features;
  KeyboardLayout layoutFile;

 private:
  TempFolder m_folder{"light-doors"};
  int m_deviceType;
};

// What a door made of a request: whether it took it, and the stored row.
struct Outcome {
  bool taken = false;
  int brightness = -1;
  int speed = -1;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  return out << (outcome.taken ? "taken" : "refused") << ", brightness " << outcome.brightness << ", speed "
             << outcome.speed;
}

// A store of the door's own, with the keyboard core over it.
class InProcessDoor {
 public:
  explicit InProcessDoor(const Keyboard& keyboard)
      : m_writer(keyboard.DeviceType()),
        m_core(m_store, keyboard.features, keyboard.layoutFile, EnglishTexts()) {
    std::filesystem::create_directories(m_folder.Root() / "db");
    m_opened = m_store.Open(platform::FromUtf8(m_folder.Path() + "/"), L"Kestrel K87");
    m_core.AttachWriter(&m_writer);
    m_core.Lighting();
  }
  ~InProcessDoor() { m_store.Close(); }
  bool Opened() const { return m_opened; }
  KeyboardService& Core() { return m_core; }
  Outcome After(const ServiceResult& result) {
    Outcome outcome;
    outcome.taken = result.Ok();
    LightSetting row;
    if (m_store.DbGetLight(kLightProfile, kBreathing, row)) {
      outcome.brightness = row.brightness;
      outcome.speed = row.speed;
    }
    return outcome;
  }
  LightSetting Row(int mode) {
    LightSetting row;
    m_store.DbGetLight(kLightProfile, mode, row);
    return row;
  }

 private:
  TempFolder m_folder{"light-doors-store"};
  SettingsStore m_store;
  bool m_opened = false;
  CableWriter m_writer;
  KeyboardService m_core;
};

// The page: a click on the mode's row, then the sliders' values.
Outcome ThroughThePage(const Keyboard& keyboard, int brightness, int speed) {
  InProcessDoor door(keyboard);
  LightRequest request;
  request.mode = std::to_string(kBreathing);
  request.brightness = brightness;
  request.speed = speed;
  return door.After(door.Core().SetLight(request, Door::Window));
}

// gdbus call ... Lighting1.SetMode 'Breathing' "{'brightness': <b>, 'speed': <s>}".
Outcome ThroughTheBus(const Keyboard& keyboard, int brightness, int speed) {
  InProcessDoor door(keyboard);
  DBusMessage* call = dbus_message_new_method_call("org.kestrel.Kestrel", "/org/kestrel/Kestrel",
                                                   "org.kestrel.Lighting1", "SetMode");
  DBusMessageIter args;
  DBusMessageIter options;
  dbus_message_iter_init_append(call, &args);
  const char* name = "Breathing";
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &name);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &options);
  for (const auto& [key, number] : std::vector<std::pair<const char*, int>>{{"brightness", brightness}, {"speed", speed}}) {
    DBusMessageIter entry;
    DBusMessageIter variant;
    const dbus_int32_t value = number;
    dbus_message_iter_open_container(&options, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "i", &variant);
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_INT32, &value);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(&options, &entry);
  }
  dbus_message_iter_close_container(&args, &options);
  LightRequest request;
  DBusMessage* unreadable = bus::ReadLightRequest(call, request);
  dbus_message_unref(call);
  if (unreadable) {
    dbus_message_unref(unreadable);
    return door.After(ServiceResult::Fail(ServiceOutcome::InvalidArgument, L"unreadable"));
  }
  return door.After(door.Core().SetLight(request, Door::Bus));
}

// An OpenRGB UpdateMode packet for the Breathing row, as a client sends
// it: every field of the mode, the levels changed.
Outcome ThroughTheSdk(const Keyboard& keyboard, int brightness, int speed) {
  InProcessDoor door(keyboard);
  const LightSetting row = door.Row(kBreathing);
  sdk::Mode mode;
  mode.name = "Breathing";
  mode.value = kBreathing;
  mode.flags = sdk::ModeFlag::Brightness | sdk::ModeFlag::Speed;
  mode.brightness = static_cast<std::uint32_t>(brightness);
  mode.brightnessMax = static_cast<std::uint32_t>(BrightnessRange(keyboard.features).highest);
  mode.speed = static_cast<std::uint32_t>(speed);
  mode.speedMax = static_cast<std::uint32_t>(SpeedRange(keyboard.features).highest);
  mode.colourMode = sdk::ColourMode::Random;
  constexpr std::uint32_t kVersion = 3;
  const std::vector<std::uint8_t> block = sdk::ModeData(mode, kVersion);
  // Little-endian: the packet's size, then the mode's index in the list.
  std::vector<std::uint8_t> packet;
  const auto put = [&packet](std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) packet.push_back(static_cast<std::uint8_t>(value >> shift));
  };
  put(static_cast<std::uint32_t>(block.size() + 8));
  put(1);
  for (const std::uint8_t byte : block) packet.push_back(byte);
  const std::optional<sdk::ModeChange> change = sdk::ReadModeChange(packet, kVersion);
  if (!change) return door.After(ServiceResult::Fail(ServiceOutcome::InvalidArgument, L"unreadable"));
  return door.After(door.Core().SetLight(SdkLightRequest(row, change->mode, keyboard.DeviceType()), Door::Sdk));
}

// kestrelctl light set Breathing --brightness b --speed s, with no window
// running, and the row it stored.
Outcome ThroughKestrelctl(const Keyboard& keyboard, int brightness, int speed) {
  CtlRunner runner;
  runner.SetProgram(keyboard.Program());
  const CtlResult set = runner.Run({"light", "set", "Breathing", "--brightness", std::to_string(brightness),
                                    "--speed", std::to_string(speed)});
  Outcome outcome;
  outcome.taken = set.code == 0;
  runner.Run({"light", "set", std::to_string(kBreathing)});
  const CtlResult shown = runner.Run({"light", "show", "--json"});
  const json row = json::parse(shown.out, nullptr, false);
  if (row.is_object()) {
    outcome.brightness = row.value("brightness", -1);
    outcome.speed = row.value("speed", -1);
  }
  return outcome;
}

class LightDoorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(VirtualKeyboardControl::SimulatorLoaded()) << "run through CTest, which preloads the simulator";
    // No keyboard: every door stores, and none may write a keyboard of
    // another family than the simulator's.
    m_control.Set(std::string("keyboard=") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                  "\nmodes=\n");
  }
  VirtualKeyboardControl m_control;
};

TEST_F(LightDoorsTest, EveryDoorTakesAndRefusesTheSameLevelsForEveryFamily) {
  struct Ask {
    int brightness;
    int speed;
    bool taken;
  };
  // The shipped description's maxima are 4, and a description without
  // them gets the same range: its default brightness (4) stays choosable.
  const Ask asks[] = {{4, 4, true}, {0, 1, true}, {5, 2, false}, {2, 5, false}};
  for (const int deviceType : {100, 200, 201, 300, 400}) {
    for (const bool withMaxima : {true, false}) {
      const Keyboard keyboard(deviceType, withMaxima);
      ASSERT_TRUE(keyboard.loaded) << deviceType;
      for (const Ask& ask : asks) {
        SCOPED_TRACE("device type " + std::to_string(deviceType) + (withMaxima ? " with" : " without") +
                     " maxima, brightness " + std::to_string(ask.brightness) + ", speed " +
                     std::to_string(ask.speed));
        const Outcome page = ThroughThePage(keyboard, ask.brightness, ask.speed);
        EXPECT_EQ(page.taken, ask.taken) << page;
        if (ask.taken) {
          EXPECT_EQ(page.brightness, ask.brightness);
          EXPECT_EQ(page.speed, ask.speed);
        } else {
          // Nothing of a refused request is stored: the defaults stay.
          EXPECT_EQ(page.brightness, keyboard.features.default_brightness);
          EXPECT_EQ(page.speed, keyboard.features.default_speed);
        }
        EXPECT_EQ(ThroughTheBus(keyboard, ask.brightness, ask.speed), page) << "bus";
        EXPECT_EQ(ThroughTheSdk(keyboard, ask.brightness, ask.speed), page) << "OpenRGB packet";
        EXPECT_EQ(ThroughKestrelctl(keyboard, ask.brightness, ask.speed), page) << "kestrelctl";
      }
    }
  }
}

TEST_F(LightDoorsTest, TheFamilyTableDecidesWhoTakesTheDirectMode) {
  // The command family (up to 200) streams colours over the cable; the
  // others cannot show them.
  const std::map<int, bool> streams = {{100, true}, {200, true}, {201, false}, {300, false}, {400, false}};
  for (const auto& [deviceType, takes] : streams) {
    const Keyboard keyboard(deviceType, true);
    ASSERT_TRUE(keyboard.loaded);
    InProcessDoor door(keyboard);
    const ServiceResult claim = door.Core().ClaimDirect();
    EXPECT_EQ(claim.Ok(), takes) << deviceType << ": " << platform::ToUtf8(claim.text);
    if (!takes) {
      EXPECT_FALSE(claim.text.empty()) << deviceType;
    }
  }
}

TEST_F(LightDoorsTest, AModeIsFoundByItsFirstNameOfAnyKindAndEveryRefusalSaysWhy) {
  const Keyboard keyboard(101, true);
  ASSERT_TRUE(keyboard.loaded);
  // Two rows named alike: the first in the catalogue is the one chosen,
  // by whichever door asks.
  std::vector<LightModeEntry> modes = keyboard.features.light_modes;
  modes.insert(modes.begin() + 3, LightModeEntry{L"802", 40, 0x73});
  const ServiceTexts texts = EnglishTexts();
  ASSERT_NE(FindLightMode(modes, "breathing", texts), nullptr);
  EXPECT_EQ(FindLightMode(modes, "breathing", texts)->mode, kBreathing);
  EXPECT_EQ(FindLightMode(modes, "40", texts)->mode, 40);
  EXPECT_EQ(FindLightMode(modes, "Nothing", texts), nullptr);

  InProcessDoor door(keyboard);
  struct Case {
    LightRequest request;
    ServiceOutcome outcome;
    const char* words;  // what the refusal must name
  };
  const auto named = [](const char* mode) {
    LightRequest request;
    request.mode = mode;
    return request;
  };
  std::vector<Case> cases;
  cases.push_back({named("Nothing"), ServiceOutcome::NotFound, "Nothing"});
  cases.push_back({named("Static"), ServiceOutcome::InvalidArgument, "speed"});
  cases.back().request.speed = 2;
  cases.push_back({named("Breathing"), ServiceOutcome::InvalidArgument, "0 to 4"});
  cases.back().request.brightness = 9;
  cases.push_back({named("Breathing"), ServiceOutcome::InvalidArgument, "0 to 7"});
  cases.back().request.preset = 8;
  cases.push_back({named("Breathing"), ServiceOutcome::InvalidArgument, "RRGGBB"});
  cases.back().request.colour = "green";
  cases.push_back({named("Wave"), ServiceOutcome::InvalidArgument, "left or right"});
  cases.back().request.direction = "up";
  for (const Case& c : cases) {
    const ServiceResult result = door.Core().SetLight(c.request, Door::Bus);
    EXPECT_EQ(result.outcome, c.outcome) << c.request.mode;
    EXPECT_NE(platform::ToUtf8(result.text).find(c.words), std::string::npos) << platform::ToUtf8(result.text);
  }
  // Nothing refused was stored: the default mode is still current.
  EXPECT_EQ(door.Core().Lighting().CurrentMode(), keyboard.features.default_mode);
  EXPECT_TRUE(door.Core().SetLight(named("music"), Door::Bus).Ok());
  EXPECT_EQ(door.Core().Lighting().CurrentMode(), kMusic);
}

}  // namespace
