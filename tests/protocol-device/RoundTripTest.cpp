// Settings stored in a real store go through the report protocol and
// DeviceLink to the virtual keyboard, whose own decoder must end up holding
// what was stored, in every protocol family.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "tests/common/TempFolder.h"
#include "VirtualKeyboardControl.h"
#include "device/DeviceLink.h"
#include "device/DeviceLinkTransport.h"
#include "device/ProtocolPacer.h"
#include "device/ReportProtocol.h"
#include "model/Configuration.h"
#include "model/DeviceDescription.h"
#include "model/KeyboardLayout.h"
#include "store/SettingsStore.h"
#include "store/StoreProtocolSource.h"

namespace {

using nlohmann::json;

struct Family {
  const char* name;
  const char* folder;  // where config.xml and layouts/ are
  int deviceType;
  uint16_t pid;
};

class RoundTripTest : public ::testing::Test {
 protected:
  void Start(const Family& family) {
    ASSERT_TRUE(VirtualKeyboardControl::SimulatorLoaded()) << "run through CTest, which preloads the simulator";
    char pid[8];
    std::snprintf(pid, sizeof pid, "%04X", family.pid);
    m_control.Set(std::string("keyboard=") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                  "\nmodes=0\npids=" + pid);
    m_control.ClearTrace();
    m_deviceType = family.deviceType;

    const std::wstring folder = std::filesystem::path(family.folder).wstring();
    const Configuration configuration = ReadConfiguration(folder);
    DeviceFeatures features;
    LoadDeviceDescription(folder, family.deviceType, configuration.keyboards, features, m_layout);
    ASSERT_FALSE(m_layout.Keys().empty()) << "no layout in " << family.folder;

    m_link.AddDeviceEntry(0x1209, family.pid, L"", family.deviceType, 0, L"");
    m_link.OpenAll();
    m_link.SetEnabled(true);
    m_link.SetSelectedDeviceType(family.deviceType);

    // A test may start the keyboard more than once: each start has an
    // empty store.
    ASSERT_TRUE(m_temp.IsValid());
    std::filesystem::remove_all(m_temp.Path("db"));
    m_temp.MakeFolder("db");
    ASSERT_TRUE(m_store.Open(m_temp.WideFolder(), L"Round Trip"));
  }
  void TearDown() override {
    m_store.Close();
    m_link.CloseAll();
  }

  json State() const {
    const std::string text = m_control.StateText();
    return text.empty() ? json::object() : json::parse(text);
  }
  ProtocolInputs Inputs() const {
    ProtocolInputs in;
    in.deviceType = m_deviceType;
    in.profile = 1;
    return in;
  }
  int Code(int index) const { return static_cast<int>(m_layout.Keys().at(static_cast<size_t>(index)).code); }

  void Assign(int code, int type, int value) {
    KeyAssignment a;
    a.profile = 1;
    a.key_code = code;
    a.macro_type = type;
    a.macro_value = value;
    ASSERT_GT(m_store.DbSaveKeyAssignment(a), 0);
  }
  // A macro pressing and releasing the keys of `virtualKeys` with `delay`.
  int AddMacro(int playTimes, const std::vector<int>& virtualKeys, int delay) {
    const int id = m_store.DbAddMacro(L"m");
    Macro m;
    m.macro_id = id;
    m.play_times = playTimes;
    m_store.DbUpdateMacroPlayback(m);
    std::vector<MacroEvent> events;
    for (int vk : virtualKeys) {
      for (int type : {2, 3}) {
        MacroEvent e;
        e.macro_id = id;
        e.type = type;
        e.record_index = static_cast<int>(events.size());
        e.value = vk;
        e.delay_time = delay;
        events.push_back(e);
      }
    }
    EXPECT_TRUE(m_store.DbAddMacroEvents(events));
    return id;
  }
  void AddLight(int mode, int brightness, int speed, int direction, int colour) {
    LightSetting l;
    l.profile = 1;
    l.mode = mode;
    l.brightness = brightness;
    l.speed = speed;
    l.direction = direction;
    l.color_value = colour;
    l.colorful = 0;
    ASSERT_GT(m_store.DbAddLight(l), 0);
  }

  VirtualKeyboardControl m_control;
  DeviceLink m_link;
  DeviceLinkTransport m_transport{m_link};
  SleepingPacer m_pacer;
  // Before the store, so that it goes after it.
  TempFolder m_temp{"kestrel-roundtrip"};
  SettingsStore m_store;
  KeyboardLayout m_layout;
  StoreProtocolSource m_source{m_store};
  ReportProtocol m_protocol{m_source, m_transport, m_pacer};
  int m_deviceType = 101;
};

const Family kCommand{"command", KESTREL_RUNTIME_DIR, 101, 0x4B01};
const Family kFeature{"feature", KESTREL_SOURCE_DIR "/tests/model/fixtures", 201, 0x4B11};
const Family kSignature{"signature", KESTREL_SOURCE_DIR "/tests/model/fixtures", 301, 0x4B21};

TEST_F(RoundTripTest, CommandFamilyKeysMacrosLightAndColours) {
  Start(kCommand);
  const int disabled = Code(0), remapped = Code(1), macroKey = Code(2), shortcutKey = Code(3);
  Assign(disabled, 1, 1);
  Assign(remapped, 2, 0x1E);
  Assign(macroKey, 3, AddMacro(3, {'K', 'E'}, 300));
  Assign(shortcutKey, 7, 2);
  m_protocol.WriteKeyAssignments(Inputs(), m_layout);

  json state = State();
  ASSERT_EQ(state["family"], "command");
  auto entry = [&](int code) { return state["key_map"][std::to_string(m_layout.KeySlot(static_cast<uint32_t>(code)))]; };
  EXPECT_EQ(entry(disabled), json::array({0, 0x20}));
  EXPECT_EQ(entry(remapped), json::array({0x1E, 0x20}));
  EXPECT_EQ(entry(macroKey), json::array({0, 0x40}));
  EXPECT_EQ(entry(shortcutKey), json::array({1, 0x40}));
  ASSERT_EQ(state["macros"].size(), 2u);
  const json& macro = state["macros"][0];
  EXPECT_EQ(macro["play_count"], 3);
  ASSERT_EQ(macro["events"].size(), 4u);
  const int usages[] = {0x0E, 0x0E, 0x08, 0x08};  // K and E
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(macro["events"][i]["usage"], usages[i]);
    EXPECT_EQ(macro["events"][i]["down"], i % 2 == 0);
    EXPECT_EQ(macro["events"][i]["delay"], 300);
  }
  EXPECT_EQ(state["macros"][1]["events"].size(), 4u) << "Ctrl+C";

  AddLight(5, 3, 2, 1, 0x00403020);
  ProtocolInputs in = Inputs();
  in.lightMode = 5;
  m_protocol.State().LightModeSent = false;
  m_protocol.WriteLighting(in, m_layout);
  m_protocol.WriteLighting(in, m_layout);
  state = State();
  EXPECT_EQ(state["light"]["mode"], 5);
  EXPECT_EQ(state["light"]["brightness"], 3);
  EXPECT_EQ(state["light"]["speed"], 2);
  EXPECT_EQ(state["light"]["direction"], 1);
  EXPECT_EQ(state["light"]["colour"], json::array({0x20, 0x30, 0x40}));
  EXPECT_EQ(state["light_mode_commands"], 1);
  EXPECT_EQ(state["light_parameter_commands"], 1);

  std::vector<KeyLight> colours;
  for (int i = 0; i < 3; ++i) {
    KeyLight k;
    k.profile = 1, k.light_id = 128, k.key_code = Code(i), k.key_rgb = 0x010203 * (i + 1);
    colours.push_back(k);
  }
  ASSERT_EQ(m_store.DbReplaceKeyLights(colours), 3);
  m_protocol.WriteKeyLights(Inputs(), m_layout);
  state = State();
  for (int i = 0; i < 3; ++i) {
    const auto slot = std::to_string(m_layout.LightSlot(static_cast<uint32_t>(Code(i))));
    const int v = 0x010203 * (i + 1);
    EXPECT_EQ(state["key_colours"][slot], json::array({v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, 0xFF}));
  }

  m_protocol.ResetDevice(Inputs(), m_layout, nullptr);
  EXPECT_EQ(State()["reset_count"], 1);
}

TEST_F(RoundTripTest, CommandFamilyStreamsFramesOnTheStreamInterface) {
  Start(kCommand);
  m_protocol.State().StreamStartPending = true;
  m_protocol.StreamFrame(Inputs(), m_layout, {{static_cast<uint32_t>(Code(5)), 0x00FF8040}});
  const json state = State();
  EXPECT_TRUE(state["streaming"]);
  EXPECT_EQ(state["frames_streamed"], 1);
  const auto slot = std::to_string(m_layout.LightSlot(static_cast<uint32_t>(Code(5))));
  EXPECT_EQ(state["last_frame"][slot], json::array({0x40, 0x80, 0xFF, 0x80}));
}

TEST_F(RoundTripTest, FeatureFamilySlotsFollowTheKeyboardsOwnTable) {
  Start(kFeature);
  const int macroKey = Code(0), remapped = Code(1);
  Assign(macroKey, 3, AddMacro(2, {'A'}, 500));
  Assign(remapped, 2, 0x2C);
  m_protocol.WriteKeyAssignments(Inputs(), m_layout);
  json state = State();
  ASSERT_EQ(state["family"], "feature");
  EXPECT_EQ(state["macro_slot_owners"]["1"], macroKey);
  EXPECT_EQ(state["remap_slots"]["1"]["key"], remapped);
  EXPECT_EQ(state["remap_slots"]["1"]["code"], 0x2C);
  ASSERT_EQ(state["macros"].size(), 1u);
  EXPECT_EQ(state["macros"][0]["play_count"], 2);
  EXPECT_EQ(state["macros"][0]["events"][0]["delay"], 500);
  EXPECT_EQ(state["macros"][0]["events"][1]["down"], false);

  // Editing one key reuses the slot the keyboard says it owns.
  Assign(remapped, 2, 0x2D);
  m_protocol.State().SingleKeyPending = true;
  ProtocolInputs in = Inputs();
  in.currentKey = remapped;
  m_protocol.WriteKeyAssignments(in, m_layout);
  state = State();
  EXPECT_EQ(state["remap_slots"]["1"]["code"], 0x2D);
  EXPECT_EQ(state["remap_slots"].size(), 1u);

  // A whole-profile write of an emptied profile frees every owned slot.
  m_store.DbDeleteProfileAssignments(1);
  m_protocol.WriteKeyAssignments(Inputs(), m_layout);
  state = State();
  EXPECT_TRUE(state["macro_slot_owners"].empty());
  EXPECT_TRUE(state["remap_slots"].empty());

  AddLight(2, 4, 3, 1, 0);
  in.lightMode = 2;
  m_protocol.WriteLighting(in, m_layout);
  state = State();
  EXPECT_EQ(state["light"]["mode"], 2);
  EXPECT_EQ(state["light"]["brightness"], 3) << "sent minus one";
  EXPECT_EQ(state["light"]["speed"], 2);
}

TEST_F(RoundTripTest, SignatureFamilyProfilesKeysAndMacros) {
  Start(kSignature);
  const int key = Code(0), macroKey = Code(1);
  ProtocolInputs in = Inputs();
  in.profile = 2;
  in.currentKey = key;
  KeyAssignment a;
  a.profile = 2, a.key_code = key, a.macro_type = 2, a.macro_value = 0x29;
  ASSERT_GT(m_store.DbSaveKeyAssignment(a), 0);
  m_protocol.State().SingleKeyPending = true;
  m_protocol.WriteKeyAssignments(in, m_layout);
  json state = State();
  ASSERT_EQ(state["family"], "signature");
  EXPECT_EQ(state["profile"], 2);
  EXPECT_EQ(state["remaps"]["2"][std::to_string(key)], 0x29);

  a.key_code = macroKey, a.macro_type = 3, a.macro_value = AddMacro(4, {'B', 'C'}, 100);
  ASSERT_GT(m_store.DbSaveKeyAssignment(a), 0);
  in.currentKey = macroKey;
  m_protocol.State().SingleKeyPending = true;
  m_protocol.WriteKeyAssignments(in, m_layout);
  state = State();
  ASSERT_EQ(state["macros"].size(), 1u);
  EXPECT_EQ(state["macros"][0]["key"], macroKey);
  EXPECT_EQ(state["macros"][0]["play_count"], 4);
  EXPECT_EQ(state["macros"][0]["events"].size(), 4u);
  EXPECT_EQ(state["macros"][0]["events"][3]["delay"], 100);
}


// What a command-family write put on the wire: the key-map chunks and the
// macro slots written (one entry per chunk).
struct Written {
  int keyMapChunks = 0;
  std::vector<int> macroChunkSlots;
  int other = 0;
};

Written WrittenSince(const VirtualKeyboardControl& control) {
  Written written;
  for (const TraceLine& line : control.Trace("output")) {
    if (line.bytes.size() < 6) continue;
    if (line.bytes[1] == 0x8D) {
      ++written.keyMapChunks;
    } else if (line.bytes[1] == 0x8E) {
      written.macroChunkSlots.push_back(line.bytes[5]);
    } else {
      ++written.other;
    }
  }
  return written;
}

class SendWhatChangedTest : public RoundTripTest {
 protected:
  // Twelve macros of two events (one chunk each) on the first twelve keys.
  void AssignTwelveMacros() {
    for (int i = 0; i < 12; ++i) Assign(Code(i), 3, AddMacro(1, {'A' + i}, 10));
  }
  void ExpectMacrosOnTheirKeys(int count) {
    json state = State();
    std::map<int, json> macros;
    for (const json& macro : state["macros"]) macros[macro["slot"].get<int>()] = macro;
    std::set<int> slots;
    for (int i = 0; i < count; ++i) {
      json entry = state["key_map"][std::to_string(m_layout.KeySlot(static_cast<uint32_t>(Code(i))))];
      ASSERT_EQ(entry.size(), 2u) << "key " << i;
      EXPECT_EQ(entry[1], 0x40) << "key " << i;
      const int slot = entry[0];
      slots.insert(slot);
      // Every key still plays its own macro: A, B, C ... in its slot.
      json events = macros[slot]["events"];
      ASSERT_EQ(events.size(), 2u) << "key " << i;
      EXPECT_EQ(events[0]["usage"], 0x04 + i) << "key " << i;
    }
    EXPECT_EQ(slots.size(), static_cast<size_t>(count)) << "each macro has a slot of its own";
  }
  // The control lines of this test's keyboard, plugged in (mode 0) or not.
  std::string KeyboardLines(bool plugged, const std::string& failWrites) const {
    return std::string("keyboard=") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
           "\npids=4B01\nmodes=" + (plugged ? "0" : "") + "\nfail_writes=" + failWrites + "\n";
  }
};

TEST_F(SendWhatChangedTest, AKeyChangeSendsTheKeyMapAndANewMacroOnlyItsOwnChunks) {
  Start(kCommand);
  AssignTwelveMacros();
  ASSERT_TRUE(m_protocol.WriteKeyAssignments(Inputs(), m_layout).Sent());
  ASSERT_EQ(WrittenSince(m_control).macroChunkSlots.size(), 12u);

  m_control.ClearTrace();
  Assign(Code(20), 2, 0x29);  // Esc
  ASSERT_TRUE(m_protocol.WriteKeyAssignments(Inputs(), m_layout).Sent());
  Written written = WrittenSince(m_control);
  EXPECT_EQ(written.keyMapChunks, 4);
  EXPECT_TRUE(written.macroChunkSlots.empty()) << written.macroChunkSlots.size() << " macro chunks";
  EXPECT_EQ(State()["key_map"][std::to_string(m_layout.KeySlot(static_cast<uint32_t>(Code(20))))],
            json::array({0x29, 0x20}));
  ExpectMacrosOnTheirKeys(12);

  // A thirteenth macro: its one chunk in a free slot, and the key map.
  m_control.ClearTrace();
  Assign(Code(12), 3, AddMacro(1, {'A' + 12}, 10));
  ASSERT_TRUE(m_protocol.WriteKeyAssignments(Inputs(), m_layout).Sent());
  written = WrittenSince(m_control);
  EXPECT_EQ(written.keyMapChunks, 4);
  EXPECT_EQ(written.macroChunkSlots, std::vector<int>{12});
  ExpectMacrosOnTheirKeys(13);

  // Nothing changed: nothing is sent.
  m_control.ClearTrace();
  ASSERT_TRUE(m_protocol.WriteKeyAssignments(Inputs(), m_layout).Sent());
  EXPECT_TRUE(m_control.Trace("output").empty());
}

// After the keyboard was unplugged and plugged in again, a write of it
// failed or another program wrote it, what it holds is not known: the next write sends everything, and
// the one after that again only what changed.
TEST_F(SendWhatChangedTest, AfterAReconnectOrAFailedWriteEverythingIsSentAgain) {
  struct Case {
    const char* name;
    std::function<void()> disturb;
  };
  const Case cases[] = {
      {"unplugged and plugged in",
       [this] {
         m_control.Set(KeyboardLines(false, "none"));
         m_link.CloseAll();
         m_link.OpenAll();
         m_control.Set(KeyboardLines(true, "none"));
         m_link.CloseAll();
         m_link.OpenAll();
         m_link.SetEnabled(true);
         m_link.SetSelectedDeviceType(101);
       }},
      {"a write failed",
       [this] {
         m_control.Set(KeyboardLines(true, "all"));
         Assign(Code(30), 1, 1);
         EXPECT_FALSE(m_protocol.WriteKeyAssignments(Inputs(), m_layout).Sent());
         m_control.Set(KeyboardLines(true, "none"));
       }},
      // kestrelctl writes with a protocol object of its own and then asks
      // the window to reload; the window's worker cannot know what it sent.
      {"another program wrote it",
       [this] {
         ReportProtocol other{m_source, m_transport, m_pacer};
         EXPECT_TRUE(other.WriteKeyAssignments(Inputs(), m_layout).Sent());
         m_protocol.State().WrittenElsewhere = true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(kCommand);
    AssignTwelveMacros();
    ASSERT_TRUE(m_protocol.WriteKeyAssignments(Inputs(), m_layout).Sent());

    c.disturb();
    m_control.ClearTrace();
    ASSERT_TRUE(m_protocol.WriteKeyAssignments(Inputs(), m_layout).Sent());
    Written written = WrittenSince(m_control);
    EXPECT_EQ(written.keyMapChunks, 4);
    EXPECT_EQ(written.macroChunkSlots.size(), 12u);
    ExpectMacrosOnTheirKeys(12);

    m_control.ClearTrace();
    Assign(Code(20), 2, 0x29);
    ASSERT_TRUE(m_protocol.WriteKeyAssignments(Inputs(), m_layout).Sent());
    written = WrittenSince(m_control);
    EXPECT_EQ(written.keyMapChunks, 4);
    EXPECT_TRUE(written.macroChunkSlots.empty());
    TearDown();
  }
}

}  // namespace
