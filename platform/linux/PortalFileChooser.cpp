#include "platform/linux/PortalFileChooser.h"

#include <gio/gio.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/TextConvert.h"

namespace platform {

namespace {

constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kChooserInterface[] = "org.freedesktop.portal.FileChooser";
constexpr int kCallTimeoutMs = 5000;

// RAII holders of the GLib objects used here.
struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct VariantUnref {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using Connection = std::unique_ptr<GDBusConnection, ObjectUnref>;
using Variant = std::unique_ptr<GVariant, VariantUnref>;

// The thread's own GLib context for the duration of one question, so that
// the portal's signal is delivered here and nowhere else.
class ContextScope {
 public:
  ContextScope() : m_context(g_main_context_new()) { g_main_context_push_thread_default(m_context); }
  ~ContextScope() {
    g_main_context_pop_thread_default(m_context);
    g_main_context_unref(m_context);
  }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;
  GMainContext* Get() const { return m_context; }

 private:
  GMainContext* m_context;
};

struct Answer {
  bool done = false;
  bool vanished = false;
  guint32 response = 2;
  Variant results;
};

void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                gpointer data) {
  auto* answer = static_cast<Answer*>(data);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  guint32 response = 2;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &response, &results);
  answer->response = response;
  answer->results.reset(results);
  answer->done = true;
}

void OnVanished(GDBusConnection*, const gchar*, gpointer data) {
  auto* answer = static_cast<Answer*>(data);
  answer->vanished = true;
  answer->done = true;
}

// A session bus is there when its address is known; without one GIO would
// try to start a bus of its own, which a file question must not do.
bool SessionBusKnown() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  return runtime && *runtime && std::filesystem::exists(std::string(runtime) + "/bus", error);
}

// A private connection: the portal ties the request to it, and nothing of
// it outlives the question.
Connection OpenSessionBus() {
  GError* raw = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw);
  std::unique_ptr<GError, ErrorFree> error(raw);
  if (!address) return nullptr;
  raw = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &raw);
  error.reset(raw);
  g_free(address);
  return Connection(bus);
}

std::string RequestPath(GDBusConnection* bus, const std::string& token) {
  std::string sender = g_dbus_connection_get_unique_name(bus);
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

GVariant* Options(const DesktopFileQuestion& question, const std::string& token) {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
  const std::string filterName = ToUtf8(question.filterName);
  const std::string pattern = ToUtf8(question.pattern);
  g_variant_builder_add(&options, "{sv}", "filters",
                        g_variant_new_parsed("[(%s, [(uint32 0, %s)])]", filterName.c_str(), pattern.c_str()));
  g_variant_builder_add(&options, "{sv}", "current_filter",
                        g_variant_new_parsed("(%s, [(uint32 0, %s)])", filterName.c_str(), pattern.c_str()));
  if (question.save) {
    g_variant_builder_add(&options, "{sv}", "current_name", g_variant_new_string(ToUtf8(question.name).c_str()));
  }
  if (!question.folder.empty()) {
    g_variant_builder_add(&options, "{sv}", "current_folder",
                          g_variant_new_bytestring(ToUtf8(question.folder).c_str()));
  }
  return g_variant_builder_end(&options);
}

}  // namespace

DesktopChoice AskPortalForFile(const DesktopFileQuestion& question, std::wstring& path,
                               const std::function<void()>& wait) {
  if (!SessionBusKnown()) return DesktopChoice::Unavailable;
  ContextScope context;
  Connection bus = OpenSessionBus();
  if (!bus) return DesktopChoice::Unavailable;

  static std::atomic<unsigned> serial{0};
  const std::string token = "kestrel" + std::to_string(::getpid()) + "_" + std::to_string(++serial);
  std::string handle = RequestPath(bus.get(), token);
  Answer answer;
  // Subscribed before the call, so that an answer cannot come first.
  guint subscription = g_dbus_connection_signal_subscribe(bus.get(), kPortalName, "org.freedesktop.portal.Request",
                                                          "Response", handle.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                          OnResponse, &answer, nullptr);
  GError* raw = nullptr;
  const std::string parent = question.parentWindow ? "x11:" + [&] {
    char text[32];
    std::snprintf(text, sizeof text, "%lx", question.parentWindow);
    return std::string(text);
  }() : std::string();
  Variant reply(g_dbus_connection_call_sync(
      bus.get(), kPortalName, kPortalPath, kChooserInterface, question.save ? "SaveFile" : "OpenFile",
      g_variant_new("(ss@a{sv})", parent.c_str(), ToUtf8(question.title).c_str(), Options(question, token)),
      G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &raw));
  if (!reply) {
    if (raw) g_clear_error(&raw);
    g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
    return DesktopChoice::Unavailable;
  }
  const gchar* returned = nullptr;
  g_variant_get(reply.get(), "(&o)", &returned);
  if (returned && handle != returned) {
    // An older portal names the request itself.
    g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
    handle = returned;
    subscription = g_dbus_connection_signal_subscribe(bus.get(), kPortalName, "org.freedesktop.portal.Request",
                                                      "Response", handle.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                      OnResponse, &answer, nullptr);
  }
  const guint watch = g_bus_watch_name_on_connection(bus.get(), kPortalName, G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
                                                     OnVanished, &answer, nullptr);
  while (!answer.done) {
    while (g_main_context_iteration(context.Get(), FALSE)) {
    }
    if (answer.done) break;
    if (wait) {
      wait();
    } else {
      g_main_context_iteration(context.Get(), TRUE);
    }
  }
  g_bus_unwatch_name(watch);
  g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
  g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
  while (g_main_context_iteration(context.Get(), FALSE)) {
  }

  if (answer.vanished) return DesktopChoice::Unavailable;
  if (answer.response == 1) return DesktopChoice::Cancelled;
  if (answer.response != 0) return DesktopChoice::Unavailable;
  const gchar** uris = nullptr;
  if (!answer.results || !g_variant_lookup(answer.results.get(), "uris", "^a&s", &uris) || !uris || !uris[0]) {
    g_free(uris);
    return DesktopChoice::Cancelled;
  }
  gchar* file = g_filename_from_uri(uris[0], nullptr, nullptr);
  g_free(uris);
  if (!file) return DesktopChoice::Cancelled;
  path = FromUtf8(file);
  g_free(file);
  return DesktopChoice::Chosen;
}

}  // namespace platform
