// A macro recorded from real keys under a German layout, stored through the
// macro rules and assigned to a key, reaches the virtual keyboard as macro
// chunks whose usages are the keys that were pressed.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "VirtualKeyboardControl.h"
#include "device/DeviceLink.h"
#include "device/DeviceLinkTransport.h"
#include "device/ProtocolPacer.h"
#include "device/ReportProtocol.h"
#include "macros/MacroRules.h"
#include "model/Configuration.h"
#include "model/DeviceDescription.h"
#include "model/KeyboardLayout.h"
#include "store/SettingsStore.h"

// Last: it brings Xlib, whose macros (None ...) would break the headers above.
#include "RecordingFixture.h"
#include "store/StoreProtocolSource.h"
#include "tests/common/TempFolder.h"

namespace {

using nlohmann::json;

constexpr int kCommandDeviceType = 101;

std::vector<MacroEvent> ToMacroEvents(const EventList& list) {
  std::vector<MacroEvent> events;
  for (const auto& e : list.events) {
    MacroEvent m;
    m.type = e.type;
    m.value = e.value;
    m.delay_time = e.delay;
    m.desc = e.name;
    events.push_back(m);
  }
  return events;
}

TEST_F(RecordingOnDisplay, ARecordedMacroReachesTheKeyboardAsItsMacroChunks) {
  ASSERT_TRUE(VirtualKeyboardControl::SimulatorLoaded()) << "run through CTest, which preloads the simulator";
  VirtualKeyboardControl control;
  control.Set("keyboard=recorded\nmodes=0\npids=4B01");

  const std::wstring folder = std::filesystem::path(KESTREL_RUNTIME_DIR).wstring();
  const Configuration configuration = ReadConfiguration(folder);
  DeviceFeatures features;
  KeyboardLayout layout;
  LoadDeviceDescription(folder, kCommandDeviceType, configuration.keyboards, features, layout);
  ASSERT_FALSE(layout.Keys().empty());
  DeviceLink link;
  link.AddDeviceEntry(0x1209, 0x4B01, L"", kCommandDeviceType, 0, L"");
  link.OpenAll();
  link.SetEnabled(true);
  link.SetSelectedDeviceType(kCommandDeviceType);

  const TempFolder data("kestrel-recorded");
  ASSERT_TRUE(data.IsValid());
  data.MakeFolder("db");
  SettingsStore store;
  ASSERT_TRUE(store.Open(data.WideFolder(), L"Recorded"));

  // Record ß, keypad 7 (Num Lock off) and keypad Enter under German.
  ASSERT_TRUE(RecorderTestDisplay()->SetLayout("de"));
  Display* german = XOpenDisplay(RecorderTestDisplay()->Name().c_str());
  ASSERT_NE(german, nullptr);
  const unsigned sharpS = XKeysymToKeycode(german, XK_ssharp);
  XCloseDisplay(german);
  SetNumLock(false);
  ASSERT_TRUE(m_recording->Start(0, MaxMacroEvents(kCommandDeviceType), DelayType::Recorded, 10).Ok());
  Tap(sharpS);
  Tap(Position(VirtualKey::Numpad7));
  Tap(Position(VirtualKey::Separator));
  const bool arrived = WaitForEvents(6);
  m_recording->Stop();
  ASSERT_TRUE(RecorderTestDisplay()->SetLayout("us"));
  ASSERT_TRUE(arrived);

  MacroRules rules(store, MacroNaming{}, {});
  const RuleResult added = rules.AddMacro(L"Recorded");
  ASSERT_TRUE(added.Ok());
  ASSERT_TRUE(rules.SaveEvents(added.id, ToMacroEvents(m_handler.list), kCommandDeviceType).Ok());
  ASSERT_TRUE(rules.SetPlayback(added.id, 2, DelayType::Recorded, 10).Ok());
  const int key = static_cast<int>(layout.Keys().at(5).code);
  KeyAssignment assignment;
  assignment.profile = 1;
  assignment.key_code = key;
  assignment.macro_type = 3;
  assignment.macro_value = added.id;
  ASSERT_GT(store.DbSaveKeyAssignment(assignment), 0);

  SleepingPacer pacer;
  DeviceLinkTransport transport(link);
  StoreProtocolSource source(store);
  ReportProtocol protocol(source, transport, pacer);
  ProtocolInputs inputs;
  inputs.deviceType = kCommandDeviceType;
  protocol.WriteKeyAssignments(inputs, layout);

  const json state = json::parse(control.StateText());
  EXPECT_EQ(state["key_map"][std::to_string(layout.KeySlot(static_cast<uint32_t>(key)))], json::array({0, 0x40}));
  ASSERT_GE(state["macros"].size(), 1u);
  const json& macro = state["macros"][0];
  EXPECT_EQ(macro["play_count"], 2);
  // The keys by position: the US minus key, keypad 7, keypad Enter.
  const int usages[] = {0x2D, 0x2D, 0x5F, 0x5F, 0x58, 0x58};
  ASSERT_EQ(macro["events"].size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(macro["events"][i]["usage"], usages[i]) << i;
    EXPECT_EQ(macro["events"][i]["down"], i % 2 == 0) << i;
  }
  store.Close();
  link.CloseAll();
}

}  // namespace
