// A lighting program that speaks the OpenRGB SDK protocol drives the
// keyboard through Kestrel: an npm client nobody here wrote (openrgb-sdk)
// reads the keyboard, paints every key, picks a mode by name and leaves;
// kestrelctl turns the server off and on in the running window.
#include <filesystem>
#include <fstream>

#include "AcceptanceTest.h"
#include "LoopbackPort.h"

using namespace screen_map;

namespace {

// The client's steps: "describe" prints the controller as JSON, "paint"
// sets every LED and stays until the file STOP appears, "mode" picks a
// mode by name and leaves.
constexpr const char* kClientScript = R"js(
const { Client } = require(process.env.SDK_CLIENT);
const fs = require("fs");
const [step, port, arg] = process.argv.slice(2);
(async () => {
  const client = new Client("kestrel journey", Number(port), "127.0.0.1");
  await client.connect();
  const count = await client.getControllerCount();
  const device = await client.getControllerData(0);
  if (step === "describe") {
    console.log(JSON.stringify({
      count, name: device.name, vendor: device.vendor, type: device.type,
      leds: device.leds.map((l) => l.name), modes: device.modes.map((m) => m.name),
      zones: device.zones.map((z) => ({ type: z.type, ledsCount: z.ledsCount, matrix: z.matrix })),
    }));
  } else if (step === "paint") {
    const colour = { red: 0x12, green: 0x34, blue: 0x56 };
    await client.updateLeds(0, Array(device.leds.length).fill(colour));
    while (!fs.existsSync(arg)) await new Promise((r) => setTimeout(r, 20));
  } else if (step === "mode") {
    await client.updateMode(0, arg);
    // The request is on its way before the connection closes.
    await client.getControllerCount();
  }
  await client.disconnect();
})().catch((e) => { console.error(String(e)); process.exit(1); });
)js";

}  // namespace

class SdkJourney : public AcceptanceTest {
 protected:
  void SetUp() override {
    AcceptanceTest::SetUp();
    if (std::string(KESTREL_NODE).empty()) GTEST_SKIP() << "node is not installed (scripts/install-deps.sh test)";
    if (!std::filesystem::exists(std::string(KESTREL_SDK_CLIENT) + "/package.json")) {
      GTEST_SKIP() << "the npm client openrgb-sdk is not installed in the build folder (no network at build time?)";
    }
    std::ofstream(Path("client.js")) << kClientScript;
  }

  // Runs one step of the client; its output, or empty when it failed.
  std::string Client(const std::string& step, const std::string& arg = "", KestrelProcess* running = nullptr) {
    const std::string log = Path("logs/client-" + step + ".out");
    std::map<std::string, std::string> environment{{"SDK_CLIENT", KESTREL_SDK_CLIENT}, {"LD_PRELOAD", ""}};
    const std::vector<std::string> arguments = {Path("client.js"), step, std::to_string(m_port), arg};
    if (running) {
      running->Start(KESTREL_NODE, arguments, environment, log);
      return {};
    }
    KestrelProcess node;
    if (!node.Start(KESTREL_NODE, arguments, environment, log)) return {};
    const auto code = node.WaitForExit(20000);
    const std::string output = ReadTextFile(log).value_or("");
    EXPECT_EQ(code, 0) << output;
    return code == 0 ? output : std::string();
  }

  // Turns the server on at a free port and starts the program, which then
  // listens there.
  void StartWithServer() {
    m_port = FreeLoopbackPort();
    ASSERT_NE(m_port, 0);
    int code = -1;
    RunCtl({"sdk", "on", "--port", std::to_string(m_port)}, &code);
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitUntil([&] { return ListeningOnLoopback(m_port); }, kWaitMs)) << "nothing listens on " << m_port;
  }

  int m_port = 0;
};

TEST_F(SdkJourney, AnNpmClientReadsTheKeyboardPaintsItPicksAModeAndTheStoredLightComesBack) {
  ASSERT_NO_FATAL_FAILURE(StartWithServer());
  // The controller as the client reads it: one keyboard of 87 named keys
  // on one matrix zone, and the keyboard's own modes after Direct.
  const auto described = nlohmann::json::parse(Client("describe"), nullptr, false);
  ASSERT_FALSE(described.is_discarded());
  EXPECT_EQ(described["count"], 1);
  EXPECT_EQ(described["vendor"], "Kestrel");
  EXPECT_EQ(described["type"], 5);
  ASSERT_EQ(described["leds"].size(), 87u);
  EXPECT_EQ(described["leds"][0], "Esc");
  ASSERT_EQ(described["zones"].size(), 1u);
  EXPECT_EQ(described["zones"][0]["type"], 2);
  EXPECT_EQ(described["zones"][0]["ledsCount"], 87);
  const std::vector<std::string> modes = described["modes"];
  ASSERT_GE(modes.size(), 2u);
  EXPECT_EQ(modes.front(), "Direct");
  EXPECT_NE(std::find(modes.begin(), modes.end(), "Breathing"), modes.end());
  EXPECT_EQ(std::find(modes.begin(), modes.end(), "Music"), modes.end()) << "the computer's own modes are not offered";

  // Every key painted: the keyboard's streamed frame holds the colour in
  // all 87 slots.
  const int modeCommands = State().value("light_mode_commands", 0);
  KestrelProcess painter;
  Client("paint", Path("stop"), &painter);
  ASSERT_TRUE(WaitForState([](const nlohmann::json& s) {
    if (!s.value("streaming", false) || !s.contains("last_frame") || s["last_frame"].size() != 87) return false;
    for (const auto& [slot, colour] : s["last_frame"].items()) {
      if (colour[0] != 0x12 || colour[1] != 0x34 || colour[2] != 0x56) return false;
    }
    return true;
  })) << State().dump();

  // The client leaves: the stored mode (Wave) is sent again by itself.
  std::ofstream(Path("stop")) << "";
  EXPECT_EQ(painter.WaitForExit(kWaitMs), 0);
  EXPECT_TRUE(WaitForState([&](const nlohmann::json& s) {
    return s.value("light_mode_commands", 0) > modeCommands && s.contains("light") && s["light"]["mode"] == 3;
  })) << State().dump();

  // A mode picked by name is the keyboard's mode and the stored one.
  Client("mode", "Breathing");
  EXPECT_TRUE(WaitForState([](const nlohmann::json& s) { return s.contains("light") && s["light"]["mode"] == 2; }))
      << State().dump();
  // The light page shows it chosen.
  Click(kLightTab);
  EXPECT_TRUE(WaitForPixel(ModeRow(kBreathingRow), kSelectedRow));
  EXPECT_TRUE(WaitUntil([&] { return RunCtl({"light", "show", "--json"}).find("\"mode\": 2") != std::string::npos; },
                        kWaitMs))
      << RunCtl({"light", "show", "--json"});
}

TEST_F(SdkJourney, KestrelctlTurnsTheServerOffInTheRunningWindow) {
  m_port = FreeLoopbackPort();
  int code = -1;
  RunCtl({"sdk", "on", "--port", std::to_string(m_port)}, &code);
  ASSERT_EQ(code, 0);
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(WaitUntil([&] { return ListeningOnLoopback(m_port); }, kWaitMs));
  EXPECT_NE(RunCtl({"sdk", "status"}).find("on, port " + std::to_string(m_port)), std::string::npos);
  RunCtl({"sdk", "off"}, &code);
  ASSERT_EQ(code, 0);
  EXPECT_TRUE(WaitUntil([&] { return !ListeningOnLoopback(m_port); }, kWaitMs)) << "still listening after sdk off";
  RunCtl({"sdk", "on"}, &code);
  EXPECT_TRUE(WaitUntil([&] { return ListeningOnLoopback(m_port); }, kWaitMs)) << "the stored port is kept";
}

// Kestrel is killed while a lighting program streams its colours: the next
// start gives the keyboard the stored mode with its parameters, so that it
// does not stay on the program's last frame.
TEST_F(SdkJourney, AKillDuringAStreamLeavesTheStoredLightAtTheNextStart) {
  ASSERT_NO_FATAL_FAILURE(StartWithServer());
  KestrelProcess painter;
  Client("paint", Path("stop"), &painter);
  ASSERT_TRUE(WaitForState([](const nlohmann::json& s) {
    return s.value("streaming", false) && s.contains("last_frame") && s["last_frame"].size() == 87;
  })) << State().dump();
  EXPECT_TRUE(m_program.Kill().has_value());
  std::ofstream(Path("stop")) << "";
  painter.WaitForExit(kWaitMs);
  const auto stored = nlohmann::json::parse(RunCtl({"light", "show", "--json"}), nullptr, false);
  ASSERT_TRUE(stored.is_object() && stored.contains("brightness")) << stored.dump();
  ASSERT_TRUE(State().value("streaming", false)) << "the keyboard still shows the program's colours";

  ASSERT_TRUE(StartProgram(false));
  EXPECT_TRUE(WaitForState([&](const nlohmann::json& s) {
    const nlohmann::json& light = s["light"];
    return !s.value("streaming", true) && light["mode"] == stored["mode"] && light["parameters_received"] == true &&
           light["brightness"] == stored["brightness"] &&
           (!stored.contains("speed") || light["speed"] == stored["speed"]);
  }, kDetectionMs + kWaitMs)) << "stored " << stored.dump() << ", keyboard " << State().dump();
}
