// kestrelctl sdk: the stored setting the window follows, turned on and off
// with a port, refused ports and words, and read back as text and JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CtlRunner.h"
#include "tests/common/TempFolder.h"

TEST(SdkCommand, StoresTheSettingAndRefusesWhatCannotBeServed) {
  CtlRunner ctl;
  const auto status = [&] { return nlohmann::json::parse(ctl.Run({"sdk", "status", "--json"}).out, nullptr, false); };
  EXPECT_EQ(status(), (nlohmann::json{{"enabled", false}, {"port", 6742}, {"save_mode", false}})) << "off until turned on";

  CtlResult on = ctl.Run({"sdk", "on", "--port", "23456"});
  EXPECT_EQ(on.code, 0) << on.err;
  EXPECT_EQ(status(), (nlohmann::json{{"enabled", true}, {"port", 23456}, {"save_mode", false}}));
  const std::string conf = ReadTextFile(ctl.Home() + "/config/Kestrel/settings.conf").value_or("");
  EXPECT_NE(conf.find("sdk_server=1"), std::string::npos) << conf;
  EXPECT_NE(conf.find("sdk_port=23456"), std::string::npos) << conf;

  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const Case refused[] = {
      {{"sdk", "on", "--port", "80"}, 1},     // needs root
      {{"sdk", "on", "--port", "70000"}, 1},  // no such port
      {{"sdk", "on", "--port", "x"}, 1},
      {{"sdk", "off", "--brightness", "2"}, 1},
      {{"sdk", "maybe"}, 1},
      {{"sdk"}, 1},
      {{"sdk", "on", "extra"}, 1},
  };
  for (const Case& c : refused) {
    const CtlResult result = ctl.Run(c.args);
    EXPECT_EQ(result.code, c.code) << c.args.back() << ": " << result.err;
  }
  EXPECT_EQ(status(), (nlohmann::json{{"enabled", true}, {"port", 23456}, {"save_mode", false}})) << "a refused command changes nothing";

  EXPECT_EQ(ctl.Run({"sdk", "off"}).code, 0);
  EXPECT_EQ(status(), (nlohmann::json{{"enabled", false}, {"port", 23456}, {"save_mode", false}})) << "the port is kept for next time";
  const CtlResult text = ctl.Run({"sdk", "status"});
  EXPECT_NE(text.out.find("off, port 23456"), std::string::npos) << text.out;
}

// A lighting program's save mode changes the stored light only once the user
// allowed it, and the choice is stored beside the others.
TEST(SdkCommand, SaveModeIsRefusedUntilTheUserAllowsIt) {
  CtlRunner ctl;
  const auto saveMode = [&] {
    return nlohmann::json::parse(ctl.Run({"sdk", "status", "--json"}).out, nullptr, false).value("save_mode", true);
  };
  EXPECT_FALSE(saveMode()) << "refused until allowed";
  EXPECT_EQ(ctl.Run({"sdk", "on", "--save-mode", "maybe"}).code, 1);
  EXPECT_FALSE(saveMode());
  const CtlResult allowed = ctl.Run({"sdk", "on", "--save-mode", "allow"});
  EXPECT_EQ(allowed.code, 0) << allowed.err;
  EXPECT_TRUE(saveMode());
  const std::string conf = ReadTextFile(ctl.Home() + "/config/Kestrel/settings.conf").value_or("");
  EXPECT_NE(conf.find("sdk_save_mode=1"), std::string::npos) << conf;
  EXPECT_EQ(ctl.Run({"sdk", "on"}).code, 0);
  EXPECT_TRUE(saveMode()) << "kept when not named";
  EXPECT_EQ(ctl.Run({"sdk", "on", "--save-mode", "refuse"}).code, 0);
  EXPECT_FALSE(saveMode());
}
