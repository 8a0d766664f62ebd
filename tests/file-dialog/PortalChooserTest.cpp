// The desktop portal's FileChooser, asked over a private D-Bus session bus
// (dbus-daemon started here) where a stand-in portal answers the way the
// real one does: a request handle, then the Response signal.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "tests/common/TempFolder.h"
#include "platform/DesktopFileChooser.h"

extern char** environ;

namespace {

using platform::DesktopChoice;

// A private session bus for one test.
class PrivateBus {
 public:
  PrivateBus() {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Its notes (an fd limit it may not raise here) are not the test's.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char program[] = "dbus-daemon", session[] = "--session", nofork[] = "--nofork", print[] = "--print-address=1";
    char* argv[] = {program, session, nofork, print, nullptr};
    const int spawned = ::posix_spawnp(&m_pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
      m_pid = 0;
      ::close(out[0]);
      return;
    }
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') m_address += c;
    ::close(out[0]);
    const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    m_hadOld = old != nullptr;
    if (old) m_old = old;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1);
  }
  ~PrivateBus() {
    if (m_hadOld) {
      ::setenv("DBUS_SESSION_BUS_ADDRESS", m_old.c_str(), 1);
    } else {
      ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    if (m_pid > 0) {
      ::kill(m_pid, SIGTERM);
      int status = 0;
      ::waitpid(m_pid, &status, 0);
    }
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;
  const std::string& Address() const { return m_address; }

 private:
  pid_t m_pid = 0;
  std::string m_address;
  std::string m_old;
  bool m_hadOld = false;
};

constexpr char kIntrospection[] =
    "<node><interface name='org.freedesktop.portal.FileChooser'>"
    "<method name='OpenFile'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
    "<method name='SaveFile'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
    "</interface></node>";

// The stand-in portal, on a thread of its own with its own GLib loop.
class FakePortal {
 public:
  enum class Then { Answer, Vanish };
  FakePortal(const std::string& address, guint32 response, std::string uri, Then then = Then::Answer)
      : m_response(response), m_uri(std::move(uri)), m_then(then) {
    m_context = g_main_context_new();
    m_loop = g_main_loop_new(m_context, FALSE);
    m_thread = std::thread([this, address] { Run(address); });
    while (!m_ready.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~FakePortal() {
    g_main_loop_quit(m_loop);
    m_thread.join();
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
  }
  std::string method, parent, title, options;

 private:
  void Run(const std::string& address) {
    g_main_context_push_thread_default(m_context);
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable table = {&FakePortal::OnCall, nullptr, nullptr, {}};
    g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", node->interfaces[0], &table, this,
                                      nullptr, nullptr);
    GVariant* owned = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u),
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, nullptr);
    if (owned) g_variant_unref(owned);
    m_bus = bus;
    m_ready = true;
    g_main_loop_run(m_loop);
    if (!g_dbus_connection_is_closed(bus)) g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    g_dbus_node_info_unref(node);
    g_main_context_pop_thread_default(m_context);
  }
  static void OnCall(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* name,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakePortal*>(data);
    const gchar* parent = nullptr;
    const gchar* title = nullptr;
    GVariant* options = nullptr;
    g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
    self->method = name;
    self->parent = parent;
    self->title = title;
    gchar* printed = g_variant_print(options, FALSE);
    self->options = printed;
    g_free(printed);
    const gchar* token = "none";
    g_variant_lookup(options, "handle_token", "&s", &token);
    std::string unique = sender + 1;
    for (char& c : unique) {
      if (c == '.') c = '_';
    }
    const std::string handle = "/org/freedesktop/portal/desktop/request/" + unique + "/" + token;
    g_variant_unref(options);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));
    if (self->m_then == Then::Vanish) {
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      return;
    }
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    if (!self->m_uri.empty()) {
      const gchar* uris[] = {self->m_uri.c_str(), nullptr};
      g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(uris, 1));
    }
    g_dbus_connection_emit_signal(bus, sender, handle.c_str(), "org.freedesktop.portal.Request", "Response",
                                  g_variant_new("(ua{sv})", self->m_response, &results), nullptr);
  }

  guint32 m_response;
  std::string m_uri;
  Then m_then;
  GMainContext* m_context = nullptr;
  GMainLoop* m_loop = nullptr;
  GDBusConnection* m_bus = nullptr;
  std::atomic<bool> m_ready{false};
  std::thread m_thread;
};

platform::DesktopFileQuestion Question(bool save) {
  platform::DesktopFileQuestion question;
  question.save = save;
  question.title = save ? L"Export" : L"Import";
  question.filterName = L"Profile (*.xml)";
  question.pattern = L"*.xml";
  question.folder = L"/home/user";
  question.name = L"Gaming.xml";
  question.parentWindow = 0x1a00003;
  return question;
}

// Only the portal answers in these tests: no chooser program on PATH.
class PortalChooser : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("PATH");
    m_oldPath = old ? old : "";
    if (bus.Address().empty()) GTEST_SKIP() << "dbus-daemon could not be started";
    ::setenv("PATH", empty.Root().c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", m_oldPath.c_str(), 1); }

  PrivateBus bus;
  TempFolder empty;
  std::string m_oldPath;
};

TEST_F(PortalChooser, SaveGoesToThePortalWithTheFilterNameAndFolder) {
  FakePortal portal(bus.Address(), 0, "file:///home/user/My%20profile.xml");
  std::wstring path;
  EXPECT_EQ(platform::AskDesktopForFile(Question(true), path, [] { std::this_thread::yield(); }),
            DesktopChoice::Chosen);
  EXPECT_EQ(path, L"/home/user/My profile.xml");
  EXPECT_EQ(portal.method, "SaveFile");
  EXPECT_EQ(portal.parent, "x11:1a00003");
  EXPECT_EQ(portal.title, "Export");
  EXPECT_NE(portal.options.find("'filters': <[('Profile (*.xml)', [(uint32 0, '*.xml')])]>"), std::string::npos)
      << portal.options;
  EXPECT_NE(portal.options.find("'current_name': <'Gaming.xml'>"), std::string::npos) << portal.options;
  EXPECT_NE(portal.options.find("'current_folder': <b'/home/user'>"), std::string::npos) << portal.options;
  EXPECT_NE(portal.options.find("'modal': <true>"), std::string::npos) << portal.options;
}

TEST_F(PortalChooser, TheUsersAnswerDecidesAndAPortalThatVanishesCountsAsNone) {
  const struct {
    guint32 response;
    const char* uri;
    FakePortal::Then then;
    DesktopChoice expected;
  } cases[] = {
      {0, "file:///tmp/a.xml", FakePortal::Then::Answer, DesktopChoice::Chosen},
      {1, "", FakePortal::Then::Answer, DesktopChoice::Cancelled},
      {0, "", FakePortal::Then::Answer, DesktopChoice::Cancelled},
      {2, "", FakePortal::Then::Answer, DesktopChoice::Unavailable},
      {0, "", FakePortal::Then::Vanish, DesktopChoice::Unavailable},
  };
  for (const auto& c : cases) {
    FakePortal portal(bus.Address(), c.response, c.uri, c.then);
    std::wstring path;
    EXPECT_EQ(platform::AskDesktopForFile(Question(false), path, nullptr), c.expected)
        << c.response << " " << c.uri << " " << static_cast<int>(c.then);
    EXPECT_EQ(portal.method, "OpenFile");
    EXPECT_EQ(portal.options.find("current_name"), std::string::npos) << "open asks for no name";
  }
}

TEST_F(PortalChooser, WithoutAPortalOnTheBusAChooserProgramIsAsked) {
  std::wstring path;
  EXPECT_EQ(platform::AskDesktopForFile(Question(true), path, nullptr), DesktopChoice::Unavailable);
  TempFolder bin;
  bin.Write("kdialog", "#!/bin/sh\necho /home/user/by-kdialog.xml\n");
  ::chmod((bin.Root() / "kdialog").c_str(), 0755);
  ::setenv("PATH", bin.Root().c_str(), 1);
  EXPECT_EQ(platform::AskDesktopForFile(Question(true), path, nullptr), DesktopChoice::Chosen);
  EXPECT_EQ(path, L"/home/user/by-kdialog.xml");
}

}  // namespace
