// A user picks light modes from the list and paints single keys.
#include "AcceptanceTest.h"

using namespace screen_map;

class LightJourney : public AcceptanceTest {};

TEST_F(LightJourney, ModesFromTheListAndPaintedKeysReachTheKeyboard) {
  ASSERT_TRUE(StartProgram());
  Click(kLightTab);
  // The mode list shows the keyboard's catalogue.
  ASSERT_TRUE(WaitUntil([&] { return CountBright({125, 100, 260, 130}) > 20; }, kWaitMs));

  Click(ModeRow(kBreathingRow));
  EXPECT_TRUE(WaitForPixel(ModeRow(kBreathingRow), kSelectedRow));
  ASSERT_TRUE(WaitForState([](const nlohmann::json& s) {
    return s.contains("light") && s["light"]["mode_selected"] == true && s["light"]["mode"] == 2;
  })) << State().dump();
  Click(ModeRow(kStaticRow));
  EXPECT_TRUE(WaitForPixel(ModeRow(kStaticRow), kSelectedRow));
  EXPECT_TRUE(WaitForPixelGone(ModeRow(kBreathingRow), kSelectedRow));
  ASSERT_TRUE(WaitForState([](const nlohmann::json& s) { return s["light"]["mode"] == 1; })) << State().dump();

  // Per-key colours: the picture takes a click on Esc and the keyboard's
  // colour table gets the painting colour in Esc's slot.
  Click(ModeRow(kCustomRow));
  ASSERT_TRUE(WaitForPixel(ModeRow(kCustomRow), kSelectedRow));
  // A fresh per-key mode has every key dark; the picture shows it before
  // Esc is painted, so the red checked below is the painting's.
  uint32_t before = 0;
  ASSERT_TRUE(WaitUntil([&] { return !NearColour(before = Pixel(kEscOutline), 0xFF0000, 60); }, kWaitMs))
      << std::hex << "Esc's outline is red before it is painted: " << before;
  // The table goes out in several reports: what is checked is the whole
  // table with Esc's colour in it.
  const auto painted = [](const nlohmann::json& s) {
    return s.contains("key_colours") && s["key_colours"].size() >= 87 && s["key_colours"].contains("0") &&
           s["key_colours"]["0"][0] != 0;
  };
  // The window takes no click while its worker writes the new mode: like
  // a user, the journey paints Esc again until the keyboard has it.
  ASSERT_TRUE(WaitForState([](const nlohmann::json& s) { return s["light"]["mode"] == 14; })) << State().dump();
  ASSERT_TRUE(WaitUntil([&] {
    Click(kEscKey);
    return WaitForState(painted, 5000);
  }, kWaitMs)) << State().dump();
  // Every key of the board gets a colour; only the painted one is lit, in
  // the painting colour of a fresh mode (red).
  const auto colours = State()["key_colours"];
  EXPECT_EQ(colours.size(), 87u);
  std::vector<std::string> lit;
  for (const auto& [slot, colour] : colours.items()) {
    if (colour[0] != 0 || colour[1] != 0 || colour[2] != 0) lit.push_back(slot);
  }
  ASSERT_EQ(lit.size(), 1u) << colours.dump();
  EXPECT_EQ(lit[0], "0") << "Esc's light slot";
  EXPECT_EQ(colours["0"], nlohmann::json::array({0xFF, 0x00, 0x00, 0xFF}));
  EXPECT_TRUE(WaitUntil([&] { return NearColour(Pixel(kEscOutline), 0xFF0000, 60); }, kWaitMs))
      << std::hex << "outline was " << before << ", now " << Pixel(kEscOutline);
}

// A mode chosen in the list reaches the keyboard with the brightness and
// speed the page shows for it (the store's), not with whatever parameters
// the keyboard last had.
TEST_F(LightJourney, AModeChosenInTheListArrivesWithTheParametersThePageShows) {
  ASSERT_TRUE(StartProgram());
  Click(kLightTab);
  ASSERT_TRUE(WaitUntil([&] { return CountBright({125, 100, 260, 130}) > 20; }, kWaitMs));
  for (const int row : {kBreathingRow, kStaticRow}) {
    SCOPED_TRACE(row);
    const int modeCommands = State().value("light_mode_commands", 0);
    Click(ModeRow(row));
    ASSERT_TRUE(WaitForPixel(ModeRow(row), kSelectedRow));
    ASSERT_TRUE(WaitForState([&](const nlohmann::json& s) { return s.value("light_mode_commands", 0) > modeCommands; }))
        << State().dump();
    const auto stored = nlohmann::json::parse(RunCtl({"light", "show", "--json"}), nullptr, false);
    ASSERT_TRUE(stored.is_object() && stored.contains("brightness")) << stored.dump();
    EXPECT_TRUE(WaitForState([&](const nlohmann::json& s) {
      const nlohmann::json& light = s["light"];
      return light["mode"] == stored["mode"] && light["parameters_received"] == true &&
             light["brightness"] == stored["brightness"] &&
             (!stored.contains("speed") || light["speed"] == stored["speed"]);
    })) << "stored " << stored.dump() << ", keyboard " << State()["light"].dump();
  }
}
