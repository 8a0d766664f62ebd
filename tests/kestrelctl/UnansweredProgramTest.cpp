// What kestrelctl says when the running Kestrel it hands a change to ends
// before it answers, or cannot open the keyboard: the words say what
// happened, never the bus's own text, and the result object's delivery
// agrees.  The running Kestrel is a stand-in on a private session bus that
// owns the program's name and behaves as each case asks.
#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "CtlRunner.h"
#include "tests/common/Deadline.h"
#include "tests/common/FakeScreenCastPortal.h"

namespace {

enum class Behaviour {
  EndsOnTheCall,      // killed while it works on the change (an import)
  EndsOnTheDelivery,  // took the change, killed before it said what was sent
  CannotOpenKeyboard  // took the change; the keyboard is there but refuses opens
};

class StandInProgram {
 public:
  explicit StandInProgram(Behaviour behaviour) : m_behaviour(behaviour) {
    m_thread = std::thread([this] { Run(); });
  }
  ~StandInProgram() {
    m_stop = true;
    m_thread.join();
  }
  bool Ready() const { return PollUntil([this] { return m_ready.load() || m_failed.load(); }) && m_ready; }

 private:
  void Run() {
    DBusError error;
    dbus_error_init(&error);
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    DBusConnection* bus = address ? dbus_connection_open_private(address, &error) : nullptr;
    if (!bus || !dbus_bus_register(bus, &error) ||
        dbus_bus_request_name(bus, "org.kestrel.Kestrel", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
            DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
      dbus_error_free(&error);
      m_failed = true;
      if (bus) dbus_connection_unref(bus);
      return;
    }
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    m_ready = true;
    bool open = true;
    while (open && !m_stop && dbus_connection_read_write(bus, 50)) {
      while (DBusMessage* message = dbus_connection_pop_message(bus)) {
        if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL) open = Answer(bus, message);
        dbus_message_unref(message);
        if (!open) break;
      }
    }
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
  }

  // False when the stand-in ends here, leaving the call unanswered.
  bool Answer(DBusConnection* bus, DBusMessage* call) {
    const std::string member = dbus_message_get_member(call);
    DBusMessage* reply = nullptr;
    if (member == "Get") {
      const char* interface = nullptr;
      const char* property = nullptr;
      dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                            DBUS_TYPE_INVALID);
      const dbus_bool_t value =
          std::strcmp(property, "Accessible") == 0 && m_behaviour != Behaviour::CannotOpenKeyboard ? TRUE : FALSE;
      reply = dbus_message_new_method_return(call);
      DBusMessageIter iter;
      DBusMessageIter variant;
      dbus_message_iter_init_append(reply, &iter);
      dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, "b", &variant);
      dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &value);
      dbus_message_iter_close_container(&iter, &variant);
    } else if (member == "Delivery") {
      if (m_behaviour == Behaviour::EndsOnTheDelivery) return false;
      reply = dbus_message_new_method_return(call);
      const char* outcome = "not-connected";
      const dbus_int32_t none = 0;
      dbus_message_append_args(reply, DBUS_TYPE_STRING, &outcome, DBUS_TYPE_INT32, &none, DBUS_TYPE_INT32, &none,
                               DBUS_TYPE_INVALID);
    } else {
      if (m_behaviour == Behaviour::EndsOnTheCall) return false;
      reply = dbus_message_new_method_return(call);
      const dbus_int32_t id = 1;
      dbus_message_append_args(reply, DBUS_TYPE_INT32, &id, DBUS_TYPE_INVALID);
    }
    dbus_connection_send(bus, reply, nullptr);
    dbus_connection_flush(bus);
    dbus_message_unref(reply);
    return true;
  }

  Behaviour m_behaviour;
  std::atomic<bool> m_ready{false};
  std::atomic<bool> m_failed{false};
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

}  // namespace

TEST(KestrelCtlUnansweredProgram, EachCaseIsToldAsItHappened) {
  testdesktop::PrivateSessionBus bus;
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "dbus-daemon is not installed";
  CtlRunner runner;
  const std::string file = runner.Home() + "/profile.xml";
  std::ofstream(file) << "<Profile/>\n";
  struct Case {
    Behaviour behaviour;
    std::vector<std::string> args;
    const char* said;       // in what the tool prints
    const char* delivery;   // in the --json result, when given
  };
  const std::vector<Case> cases = {
      {Behaviour::EndsOnTheCall, {"profile", "import", file}, "Kestrel ended before it answered", nullptr},
      {Behaviour::EndsOnTheDelivery, {"profiles", "select", "1"},
       "Kestrel ended before it said whether the keyboard took it", nullptr},
      {Behaviour::CannotOpenKeyboard, {"profiles", "select", "1"}, "present but not accessible", nullptr},
      {Behaviour::CannotOpenKeyboard, {"profiles", "select", "1", "--json"}, nullptr, "not_accessible"},
  };
  for (const Case& c : cases) {
    StandInProgram program(c.behaviour);
    ASSERT_TRUE(program.Ready());
    const CtlResult result = runner.Run(c.args);
    const std::string all = result.out + result.err;
    EXPECT_EQ(all.find("recipient disconnected"), std::string::npos) << all;
    EXPECT_EQ(all.find("goes on sending"), std::string::npos) << all;
    if (c.said) {
      EXPECT_NE(all.find(c.said), std::string::npos) << all;
    }
    if (c.delivery) {
      const auto json = nlohmann::json::parse(result.out, nullptr, false);
      ASSERT_TRUE(json.is_object()) << all;
      EXPECT_EQ(json.value("delivery", ""), c.delivery) << all;
    }
  }
}
