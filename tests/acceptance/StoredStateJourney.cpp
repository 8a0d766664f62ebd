// Whatever happens between the store and the keyboard, the keyboard ends up
// with what is stored: a light change cut off by a crash between its mode
// and its parameters, a change made while the keyboard was unplugged, and a
// burst of a thousand calls on the session bus.  The program runs on a bus
// daemon of the journey's own; the burst is sent by a plain libdbus client
// one call after the other, each waiting for its answer, as a script would.
#include <dbus/dbus.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "AcceptanceTest.h"
#include "KeyOnA.h"
#include "tests/tray/TrayHosts.h"

using namespace key_on_a;

namespace {

constexpr const char* kName = "org.kestrel.Kestrel";
constexpr const char* kPath = "/org/kestrel/Kestrel";
// The exit code of the fault hooks.
constexpr int kFaultExit = 86;
// The burst must be caught up this long after its last answer.
constexpr int kCatchUpMs = 1000;

// A client connection to the journey's bus.
class BusClient {
 public:
  explicit BusClient(const std::string& address) {
    DBusError error;
    dbus_error_init(&error);
    m_connection = dbus_connection_open_private(address.c_str(), &error);
    if (m_connection && !dbus_bus_register(m_connection, &error)) Close();
    dbus_error_free(&error);
  }
  ~BusClient() { Close(); }
  BusClient(const BusClient&) = delete;
  BusClient& operator=(const BusClient&) = delete;

  bool Connected() const { return m_connection != nullptr; }

  // Sends `call` (taken) and waits for its answer: empty when it was not an
  // error, else the error's name and text.
  std::string Call(DBusMessage* call) {
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(m_connection, call, 20000, &error);
    dbus_message_unref(call);
    std::string failure;
    if (dbus_error_is_set(&error)) failure = std::string(error.name) + ": " + (error.message ? error.message : "");
    if (reply) dbus_message_unref(reply);
    dbus_error_free(&error);
    return failure;
  }

  // Lighting1.SetMode(name, {brightness, speed}).
  std::string SetMode(const char* mode, int brightness, int speed) {
    DBusMessage* call = dbus_message_new_method_call(kName, kPath, "org.kestrel.Lighting1", "SetMode");
    DBusMessageIter args;
    DBusMessageIter options;
    dbus_message_iter_init_append(call, &args);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &mode);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &options);
    const std::pair<const char*, dbus_int32_t> values[] = {{"brightness", brightness}, {"speed", speed}};
    for (const auto& [key, value] : values) {
      DBusMessageIter entry;
      DBusMessageIter variant;
      dbus_message_iter_open_container(&options, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
      dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
      dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "i", &variant);
      dbus_message_iter_append_basic(&variant, DBUS_TYPE_INT32, &value);
      dbus_message_iter_close_container(&entry, &variant);
      dbus_message_iter_close_container(&options, &entry);
    }
    dbus_message_iter_close_container(&args, &options);
    return Call(call);
  }

  // Keys1.Assign(0, key, function) on the current profile.
  std::string Assign(const char* key, const char* function) {
    DBusMessage* call = dbus_message_new_method_call(kName, kPath, "org.kestrel.Keys1", "Assign");
    const dbus_int32_t profile = 0;
    dbus_message_append_args(call, DBUS_TYPE_INT32, &profile, DBUS_TYPE_STRING, &key, DBUS_TYPE_STRING, &function,
                             DBUS_TYPE_INVALID);
    return Call(call);
  }

  // Keyboard1.Delivery: the word for what became of this client's changes,
  // once the program's worker has sent them all; empty when no answer came.
  std::string Delivery() {
    DBusMessage* call = dbus_message_new_method_call(kName, kPath, "org.kestrel.Keyboard1", "Delivery");
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(m_connection, call, 60000, nullptr);
    dbus_message_unref(call);
    if (!reply) return {};
    const char* outcome = nullptr;
    std::string word;
    if (dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &outcome, DBUS_TYPE_INVALID) && outcome) word = outcome;
    dbus_message_unref(reply);
    return word;
  }

  // Whether the program owns its name, and whether it says the keyboard is
  // connected.
  bool NameOwned() { return BoolAnswer(dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                                    "org.freedesktop.DBus", "NameHasOwner"),
                                       kName); }
  bool KeyboardConnected() {
    DBusMessage* call = dbus_message_new_method_call(kName, kPath, "org.freedesktop.DBus.Properties", "Get");
    const char* interface = "org.kestrel.Keyboard1";
    const char* property = "Connected";
    dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID);
    return BoolAnswer(call, nullptr);
  }

 private:
  // The boolean a call answers (directly or in a variant); false on error.
  bool BoolAnswer(DBusMessage* call, const char* argument) {
    if (argument) dbus_message_append_args(call, DBUS_TYPE_STRING, &argument, DBUS_TYPE_INVALID);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(m_connection, call, 5000, nullptr);
    dbus_message_unref(call);
    if (!reply) return false;
    dbus_bool_t value = FALSE;
    DBusMessageIter args;
    if (dbus_message_iter_init(reply, &args)) {
      DBusMessageIter inner;
      if (dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_VARIANT) {
        dbus_message_iter_recurse(&args, &inner);
        args = inner;
      }
      if (dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_BOOLEAN) dbus_message_iter_get_basic(&args, &value);
    }
    dbus_message_unref(reply);
    return value == TRUE;
  }

  void Close() {
    if (!m_connection) return;
    dbus_connection_close(m_connection);
    dbus_connection_unref(m_connection);
    m_connection = nullptr;
  }

  DBusConnection* m_connection = nullptr;
};

// The light a keyboard shows: a mode with the parameters stored for it.
struct ExpectedLight {
  int mode = 0;
  int brightness = 0;
  int speed = 0;
};

bool KeyboardShows(const nlohmann::json& state, const ExpectedLight& light) {
  if (!state.contains("light")) return false;
  const nlohmann::json& shown = state["light"];
  return shown["mode"] == light.mode && shown["parameters_received"] == true &&
         shown["brightness"] == light.brightness && shown["speed"] == light.speed;
}

}  // namespace

class StoredStateJourney : public AcceptanceTest {
 protected:
  void SetUp() override {
    AcceptanceTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(m_bus.Running()) << "dbus-daemon did not start";
    m_extraEnvironment["DBUS_SESSION_BUS_ADDRESS"] = m_bus.Address();
  }

  // Starts the program and waits until it owns its name on the bus.
  bool StartOnBus(bool waitForKeyboard = true) {
    if (!StartProgram(waitForKeyboard)) return false;
    return WaitUntil([this] { return m_client.NameOwned(); }, kWaitMs);
  }

  // The current light as kestrelctl reads the store.
  ExpectedLight StoredLight() {
    const auto shown = nlohmann::json::parse(RunCtl({"light", "show", "--json"}), nullptr, false);
    ExpectedLight light;
    if (!shown.is_object()) return light;
    light.mode = shown.value("mode", 0);
    light.brightness = shown.value("brightness", 0);
    light.speed = shown.value("speed", 0);
    return light;
  }

  SessionBus m_bus;
  BusClient m_client{m_bus.Address()};
};

// The program dies after the keyboard took the mode of a light write and
// before its parameters: the next start sends the light whole.  Once for a
// change of the light, once for kestrelctl apply, which sends the light
// that is stored without changing it.
TEST_F(StoredStateJourney, ALightWriteCutOffBetweenModeAndParametersIsFinishedAtTheNextStart) {
  const std::vector<std::vector<std::string>> commands = {
      {"light", "set", "Breathing", "--brightness", "2", "--speed", "1"}, {"apply"}};
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command.front());
    m_keyboard.ClearState();
    m_extraEnvironment["KESTREL_FAULT_EXIT_AFTER_LIGHT_MODE"] = "1";
    ASSERT_TRUE(StartOnBus());
    RunCtl(command);
    const std::optional<int> ended = m_program.WaitForExit(kWaitMs);
    ASSERT_TRUE(ended.has_value()) << "the program did not end between the mode and its parameters";
    EXPECT_EQ(*ended, kFaultExit);
    const ExpectedLight stored = StoredLight();
    ASSERT_EQ(stored.mode, 2);
    ASSERT_EQ(stored.brightness, 2);
    ASSERT_EQ(stored.speed, 1);
    // The keyboard has the mode, not yet the parameters.
    EXPECT_EQ(State()["light"]["mode"], 2) << State().dump();
    EXPECT_FALSE(KeyboardShows(State(), stored)) << State().dump();

    m_extraEnvironment.erase("KESTREL_FAULT_EXIT_AFTER_LIGHT_MODE");
    ASSERT_TRUE(StartOnBus(false));
    EXPECT_TRUE(WaitForState([&](const nlohmann::json& s) { return KeyboardShows(s, stored); },
                             kDetectionMs + kWaitMs))
        << "the next start did not finish the light: " << State().dump();
    m_program.Stop();
  }
}

// A mode with new parameters chosen while the keyboard is unplugged
// arrives whole when it is plugged in again.
TEST_F(StoredStateJourney, ALightChangeMadeWhileUnpluggedArrivesWholeOnReplug) {
  ASSERT_TRUE(StartOnBus());
  Plug(false);
  ASSERT_TRUE(WaitUntil([this] { return !m_client.KeyboardConnected(); }, kDetectionMs + kWaitMs));
  RunCtl({"light", "set", "Breathing", "--brightness", "2", "--speed", "1"});
  const ExpectedLight stored = StoredLight();
  ASSERT_EQ(stored.mode, 2);
  ASSERT_EQ(stored.brightness, 2);
  EXPECT_FALSE(KeyboardShows(State(), stored)) << "the keyboard was away: " << State().dump();

  Plug(true);
  EXPECT_TRUE(WaitForState([&](const nlohmann::json& s) { return KeyboardShows(s, stored); },
                           kDetectionMs + kWaitMs))
      << "the replugged keyboard did not get the whole light: " << State().dump();
}

// A thousand calls one after the other, light modes and key assignments
// taking turns: soon after the last answer the worker has sent everything
// the burst queued and the keyboard holds the last of each, however far
// behind the calls its writes were.
TEST_F(StoredStateJourney, AThousandCallBurstIsCaughtUpWithinASecondOfItsEnd) {
  ASSERT_TRUE(StartOnBus());
  ASSERT_TRUE(m_client.Connected());
  constexpr int kCalls = 1000;
  ExpectedLight last;
  int refused = 0;
  std::string firstRefusal;
  const auto burstStart = std::chrono::steady_clock::now();
  for (int call = 0; call < kCalls; ++call) {
    const int step = call / 2;
    std::string failure;
    if (call % 2 == 0) {
      const bool breathing = step % 2 == 1;
      last = {breathing ? 2 : 3, 1 + step % 4, 1 + (step / 4) % 4};
      failure = m_client.SetMode(breathing ? "Breathing" : "Wave", last.brightness, last.speed);
    } else {
      // F7 on the last call.
      failure = m_client.Assign("A", step % 2 == 1 ? "F7" : "F8");
    }
    if (!failure.empty() && refused++ == 0) firstRefusal = failure;
  }
  const auto burstEnd = std::chrono::steady_clock::now();
  ASSERT_EQ(refused, 0) << firstRefusal;
  ASSERT_EQ(last.mode, 2) << "the burst ends on Breathing";

  // Caught up: the worker has sent everything the burst queued (the bus
  // says so when asked), and the keyboard holds the last of each kind.
  const std::string outcome = m_client.Delivery();
  const auto delivered = std::chrono::steady_clock::now();
  const auto ms = [](auto duration) {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
  };
  const nlohmann::json state = State();
  std::printf("burst of %d calls answered in %lld ms; everything it queued was sent %lld ms after the last answer "
              "(%s), the keyboard having taken %d light modes and %d light parameter reports\n",
              kCalls, ms(burstEnd - burstStart), ms(delivered - burstEnd), outcome.c_str(),
              state.value("light_mode_commands", 0), state.value("light_parameter_commands", 0));
  EXPECT_EQ(outcome, "sent");
  EXPECT_LE(ms(delivered - burstEnd), kCatchUpMs) << "the keyboard was behind the store that long";
  EXPECT_TRUE(KeyboardShows(state, last)) << state["light"].dump();
  EXPECT_TRUE(AHoldsF7(state)) << state["key_map"].dump();
  // What the keyboard holds is what is stored.
  const ExpectedLight stored = StoredLight();
  EXPECT_EQ(stored.mode, last.mode);
  EXPECT_EQ(stored.brightness, last.brightness);
  EXPECT_EQ(stored.speed, last.speed);
}
