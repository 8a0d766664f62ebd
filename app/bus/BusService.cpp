#include "app/bus/BusService.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "app/KeyboardDlg.h"
#include "app/bus/BusCalls.h"
#include "app/service/KeyboardService.h"
#include "app/bus/BusInterfaces.h"
#include "app/bus/FocusCalls.h"
#include "app/bus/KWinScript.h"
#include "app/bus/ShellOwners.h"
#include "device/DeviceTask.h"
#include "device/ReportProtocol.h"
#include "model/KeyNames.h"
#include "platform/Paths.h"
#include "platform/SessionBus.h"
#include "platform/TextConvert.h"
#include "platform/linux/ui/DBusWait.h"
#include "store/ProfileFile.h"
#include "store/SettingsStore.h"

namespace bus {

// What the bus thread and the UI thread share.  Posted work holds it weakly:
// a call that reaches the UI thread after the service has gone is dropped.
struct Core {
  DBusConnection* connection = nullptr;
  std::unique_ptr<platform::DBusWait> wait;
  std::thread reader;
  // Hands a call (with a reference the receiver drops) to the UI thread.
  std::function<void(DBusMessage*)> toUi;

  std::mutex lock;
  PublishedState state;

  // The desktop shells, the only callers whose Focus1 reports count.
  ShellOwners shells;
  // Kestrel's script in KWin, while the service runs.
  std::unique_ptr<KWinScript> kwinScript;

  // The direct mode: who holds it (a unique bus name; empty: nobody), the
  // frame it sent last and when.  Under directLock; the UI thread claims
  // and ends it, the bus thread takes frames, the worker streams them.
  mutable std::mutex directLock;
  std::string claimant;
  std::vector<KeyColour> frame;
  bool frameFresh = false;
  std::chrono::steady_clock::time_point lastFrame;
  bool endPosted = false;
  // The keys a frame's colours belong to, in order; set before the bus
  // thread starts and never changed.
  std::vector<std::uint32_t> frameKeys;
  // Ends the direct mode on the UI thread (posted).
  std::function<void()> postEndDirect;
  // Bus thread: a new frame is waiting; the worker streams it now rather
  // than at its next tick, where two frames a tick apart would meet and
  // one of them be lost.  Set before the bus thread starts.
  std::function<void()> wakeWorker;
  // UI thread: announces what changed (BusService::Refresh).
  std::function<void()> refresh;
  // UI thread: the worker's tasks that each client's changes queued and
  // that it has not asked about yet (Keyboard1.Delivery), as the worker's
  // counts before the first and after the last of them.
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> unasked;

  // Keyboard1.Delivery calls waiting for the worker, each answered once:
  // by the worker when it has run their tasks, or by the deadline thread
  // with "unfinished" when it has not in time (a worker busy with a long
  // task must not leave a client hanging).  Under deliveryLock.
  struct PendingDelivery {
    DBusMessage* call = nullptr;
    std::chrono::steady_clock::time_point deadline;
  };
  std::mutex deliveryLock;
  std::condition_variable deliveryWake;
  std::vector<PendingDelivery> deliveries;
  std::thread deliveryTimer;
  bool stopping = false;
  // Threads that read a file a call names (a profile import) before the UI
  // thread takes the call; joined before the connection closes.
  struct Reader {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex readersLock;
  std::vector<Reader> readers;

  // Bus thread: runs `work` on a reader thread of its own; those that
  // ended are joined first, so that a stream of calls leaves none behind.
  void StartReader(std::function<void()> work) {
    std::scoped_lock lock(readersLock);
    for (auto reader = readers.begin(); reader != readers.end();) {
      if (reader->done->load()) {
        reader->thread.join();
        reader = readers.erase(reader);
      } else {
        ++reader;
      }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    readers.push_back({std::thread([work = std::move(work), done] {
                         work();
                         done->store(true);
                       }),
                       done});
  }

  // Any thread: answers `call` unless the other side has; false then.
  bool AnswerDelivery(DBusMessage* call, const char* outcome, int failed, int transfers) {
    {
      std::scoped_lock lock(deliveryLock);
      const auto found = std::find_if(deliveries.begin(), deliveries.end(),
                                      [call](const PendingDelivery& pending) { return pending.call == call; });
      if (found == deliveries.end()) return false;
      deliveries.erase(found);
    }
    DBusMessage* reply = dbus_message_new_method_return(call);
    const dbus_int32_t numbers[] = {failed, transfers};
    dbus_message_append_args(reply, DBUS_TYPE_STRING, &outcome, DBUS_TYPE_INT32, &numbers[0], DBUS_TYPE_INT32,
                             &numbers[1], DBUS_TYPE_INVALID);
    Send(reply);
    dbus_message_unref(call);
    return true;
  }

  // UI thread: `call` waits, at most `limit`.
  void AddDelivery(DBusMessage* call, std::chrono::milliseconds limit) {
    dbus_message_ref(call);
    std::scoped_lock lock(deliveryLock);
    deliveries.push_back({call, std::chrono::steady_clock::now() + limit});
    if (!deliveryTimer.joinable()) deliveryTimer = std::thread([this] { RunDeadlines(); });
    deliveryWake.notify_all();
  }

  void RunDeadlines() {
    std::unique_lock lock(deliveryLock);
    while (!stopping) {
      if (deliveries.empty()) {
        deliveryWake.wait(lock);
        continue;
      }
      auto first = std::min_element(deliveries.begin(), deliveries.end(),
                                    [](const PendingDelivery& a, const PendingDelivery& b) { return a.deadline < b.deadline; });
      if (std::chrono::steady_clock::now() < first->deadline) {
        deliveryWake.wait_until(lock, first->deadline);
        continue;
      }
      DBusMessage* call = first->call;
      lock.unlock();
      AnswerDelivery(call, "unfinished", 0, 0);
      lock.lock();
    }
  }

  ~Core() {
    {
      std::scoped_lock lock(deliveryLock);
      stopping = true;
    }
    deliveryWake.notify_all();
    if (deliveryTimer.joinable()) deliveryTimer.join();
    {
      std::scoped_lock lock(readersLock);
      for (Reader& reader : readers) reader.thread.join();
    }
    // The callers still waiting hear it from the bus when the connection
    // closes below.
    for (const PendingDelivery& pending : deliveries) dbus_message_unref(pending.call);
    if (wait) wait->Stop();
    if (reader.joinable()) reader.join();
    wait.reset();
    if (connection) {
      dbus_connection_close(connection);
      dbus_connection_unref(connection);
    }
  }

  void Send(DBusMessage* message) {
    if (!message) return;
    dbus_connection_send(connection, message, nullptr);
    dbus_message_unref(message);
  }
};

namespace {

void AppendVariant(DBusMessageIter* iter, const char* type, const void* value) {
  DBusMessageIter variant;
  dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, type, &variant);
  dbus_message_iter_append_basic(&variant, type[0], value);
  dbus_message_iter_close_container(iter, &variant);
}

// Appends the value of property `name` of `state` as a variant; false for a
// property the state does not have.
bool AppendProperty(DBusMessageIter* iter, const Property& property, const PublishedState& state) {
  const std::string name = property.name;
  dbus_bool_t flag = FALSE;
  const char* text = nullptr;
  dbus_int32_t number = 0;
  if (name == "Connected") {
    flag = state.connected ? TRUE : FALSE;
    AppendVariant(iter, "b", &flag);
  } else if (name == "Accessible") {
    flag = state.accessible ? TRUE : FALSE;
    AppendVariant(iter, "b", &flag);
  } else if (name == "ConnectionMode") {
    text = state.connectionMode.c_str();
    AppendVariant(iter, "s", &text);
  } else if (name == "DeviceName") {
    text = state.deviceName.c_str();
    AppendVariant(iter, "s", &text);
  } else if (name == "Current") {
    number = state.currentProfile;
    AppendVariant(iter, "i", &number);
  } else if (name == "Mode") {
    number = state.lightMode;
    AppendVariant(iter, "i", &number);
  } else if (name == "DirectClaimed") {
    flag = state.directClaimed ? TRUE : FALSE;
    AppendVariant(iter, "b", &flag);
  } else if (name == "LightingProgramsPort") {
    number = state.lightingProgramsPort;
    AppendVariant(iter, "i", &number);
  } else if (name == "SuspendLight" || name == "ShutdownLight" || name == "LockLight") {
    text = (name == "SuspendLight" ? state.suspendLight : name == "ShutdownLight" ? state.shutdownLight : state.lockLight)
               .c_str();
    AppendVariant(iter, "s", &text);
  } else if (name == "IdleMinutes") {
    number = state.idleMinutes;
    AppendVariant(iter, "i", &number);
  } else {
    return false;
  }
  return true;
}

// The properties of `interface` (all, or those that differ from `before`)
// as an a{sv}; the count appended.
int AppendProperties(DBusMessageIter* args, const std::string& interface, const PublishedState& state,
                     const PublishedState* before) {
  DBusMessageIter dict;
  int count = 0;
  dbus_message_iter_open_container(args, DBUS_TYPE_ARRAY, "{sv}", &dict);
  for (const Property& property : Properties()) {
    if (interface != property.interface) continue;
    if (before) {
      // Compared through the values a client would read.
      PublishedState mixed = *before;
      const std::string name = property.name;
      if (name == "Connected") mixed.connected = state.connected;
      if (name == "Accessible") mixed.accessible = state.accessible;
      if (name == "ConnectionMode") mixed.connectionMode = state.connectionMode;
      if (name == "DeviceName") mixed.deviceName = state.deviceName;
      if (name == "Current") mixed.currentProfile = state.currentProfile;
      if (name == "DirectClaimed") mixed.directClaimed = state.directClaimed;
      if (name == "Mode") mixed.lightMode = state.lightMode;
      if (name == "LightingProgramsPort") mixed.lightingProgramsPort = state.lightingProgramsPort;
      if (name == "SuspendLight") mixed.suspendLight = state.suspendLight;
      if (name == "ShutdownLight") mixed.shutdownLight = state.shutdownLight;
      if (name == "LockLight") mixed.lockLight = state.lockLight;
      if (name == "IdleMinutes") mixed.idleMinutes = state.idleMinutes;
      if (mixed == *before) continue;
    }
    DBusMessageIter entry;
    const char* name = property.name;
    dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &name);
    AppendProperty(&entry, property, state);
    dbus_message_iter_close_container(&dict, &entry);
    ++count;
  }
  dbus_message_iter_close_container(args, &dict);
  return count;
}

bool HasInterface(const std::string& interface) {
  for (const char* known : {kKeyboard, kProfiles, kKeys, kLighting, kMacros, kSession, kFocus}) {
    if (interface == known) return true;
  }
  return false;
}

DBusMessage* PropertiesCall(DBusMessage* call, Core& core) {
  const std::string member = dbus_message_get_member(call);
  PublishedState state;
  {
    std::scoped_lock lock(core.lock);
    state = core.state;
  }
  const char* interface = nullptr;
  const char* name = nullptr;
  DBusError error;
  dbus_error_init(&error);
  if (member == "GetAll") {
    if (!dbus_message_get_args(call, &error, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID)) {
      dbus_error_free(&error);
      return ErrorReply(call, error::kInvalidArgs, "GetAll takes the interface's name (s)");
    }
    if (!HasInterface(interface)) {
      return ErrorReply(call, error::kUnknownInterface, std::string("no interface ") + interface);
    }
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter args;
    dbus_message_iter_init_append(reply, &args);
    AppendProperties(&args, interface, state, nullptr);
    return reply;
  }
  if (member != "Get" && member != "Set") {
    return ErrorReply(call, error::kUnknownMethod, "no method " + member + " in " + kProperties);
  }
  DBusMessageIter args;
  if (!dbus_message_iter_init(call, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING) {
    return ErrorReply(call, error::kInvalidArgs, member + " takes the interface's and the property's names");
  }
  dbus_message_iter_get_basic(&args, &interface);
  if (!dbus_message_iter_next(&args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING) {
    return ErrorReply(call, error::kInvalidArgs, member + " takes the interface's and the property's names");
  }
  dbus_message_iter_get_basic(&args, &name);
  for (const Property& property : Properties()) {
    if (std::strcmp(property.interface, interface) != 0 || std::strcmp(property.name, name) != 0) continue;
    if (member == "Set") {
      return ErrorReply(call, error::kPropertyReadOnly, std::string(name) + " is read-only; the methods change it");
    }
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter out;
    dbus_message_iter_init_append(reply, &out);
    AppendProperty(&out, property, state);
    return reply;
  }
  return ErrorReply(call, error::kUnknownProperty, std::string("no property ") + interface + "." + name);
}

// Bus thread: a frame from the holder of the direct mode, three bytes (red,
// green, blue) per key in the order of FrameKeys.  Frames that come
// faster than the worker streams replace the one waiting.
DBusMessage* TakeFrame(DBusMessage* call, Core& core) {
  DBusMessageIter args;
  DBusMessageIter array;
  dbus_message_iter_init(call, &args);
  dbus_message_iter_recurse(&args, &array);
  const unsigned char* bytes = nullptr;
  int length = 0;
  dbus_message_iter_get_fixed_array(&array, &bytes, &length);
  const char* sender = dbus_message_get_sender(call);
  std::scoped_lock lock(core.directLock);
  if (core.claimant.empty() || sender == nullptr || core.claimant != sender) {
    return ErrorReply(call, error::kNotClaimed, "Claim the direct mode before sending frames");
  }
  const size_t keys = core.frameKeys.size();
  if (static_cast<size_t>(length) != keys * 3) {
    return ErrorReply(call, error::kInvalidArgs,
                      "a frame has " + std::to_string(keys * 3) + " bytes (red, green, blue for each of " +
                          std::to_string(keys) + " keys), not " + std::to_string(length));
  }
  core.frame.resize(keys);
  for (size_t i = 0; i < keys; ++i) {
    // Stored colours keep red in the low byte.
    core.frame[i] = {core.frameKeys[i], static_cast<std::uint32_t>(bytes[i * 3]) |
                                            static_cast<std::uint32_t>(bytes[i * 3 + 1]) << 8 |
                                            static_cast<std::uint32_t>(bytes[i * 3 + 2]) << 16};
  }
  core.frameFresh = true;
  core.lastFrame = std::chrono::steady_clock::now();
  return dbus_message_new_method_return(call);
}

// The reply goes out before the worker is woken, so that the client is
// not kept waiting behind the worker's write.
void SetFrame(DBusMessage* call, Core& core) {
  DBusMessage* reply = TakeFrame(call, core);
  const bool taken = dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
  core.Send(reply);
  if (taken) core.wakeWorker();
}

std::string NameOwnerRule(const std::string& name) {
  return "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',"
         "arg0='" + name + "'";
}

// UI thread: the stored light comes back on the keyboard after the direct
// mode: the mode is selected again and the stored colours written.
void EndDirect(Core& core, KeyboardDlg& window) {
  {
    std::scoped_lock lock(core.directLock);
    if (core.claimant.empty()) return;
    dbus_bus_remove_match(core.connection, NameOwnerRule(core.claimant).c_str(), nullptr);
    core.claimant.clear();
    core.frameFresh = false;
    core.endPosted = false;
  }
  // The stored mode is selected again; a music or screen mode that is
  // stored starts its stream again.
  window.QueueTask(DeviceRequest::NewLightMode());
  window.QueueTask(DeviceTask::StartLightStream);
  window.QueueTask(DeviceTask::WriteKeyLights);
}

// UI thread: a method of `caller` queued the worker's tasks after count
// `before` up to `after`.
void NoteQueued(Core& core, const std::string& caller, std::uint64_t before, std::uint64_t after) {
  if (after <= before) return;
  // A client that changes things and never asks leaves an entry behind;
  // they are few, and forgotten together before they add up.
  if (core.unasked.size() > 1000 && !core.unasked.count(caller)) core.unasked.clear();
  const auto [entry, added] = core.unasked.try_emplace(caller, before, after);
  if (!added) entry->second.second = after;
}

// How long Keyboard1.Delivery waits for the worker at most: longer than
// any write of a change with its pauses takes, shorter than a client's
// usual call timeout.
constexpr std::chrono::milliseconds kDeliveryDeadline{10000};

// The word for what became of a client's writes.
const char* DeliveryWord(const DeviceWorker::TaskOutcome& outcome, bool any) {
  if (!any) return "none";
  if (!outcome.finished) return "unfinished";
  if (outcome.result.failed > 0) return "not-taken";
  if (outcome.result.refused > 0) return "macros-too-long";
  if (outcome.missed > 0) return "not-connected";
  return "sent";
}

// UI thread: Keyboard1.Delivery.  The reply waits for the worker to run
// the tasks the caller's changes queued; the worker sends it, so the UI
// thread goes on meanwhile.
void AwaitDelivery(DBusMessage* call, const std::shared_ptr<Core>& core, KeyboardDlg& window) {
  const char* sender = dbus_message_get_sender(call);
  const auto found = core->unasked.find(sender ? sender : "");
  std::weak_ptr<Core> weak = core;
  const bool any = found != core->unasked.end();
  std::pair<std::uint64_t, std::uint64_t> tickets{0, 0};
  if (any) tickets = found->second;
  if (any) core->unasked.erase(found);
  core->AddDelivery(call, kDeliveryDeadline);
  window.Worker().WhenTasksRun(tickets.first, tickets.second, [weak, call, any](const DeviceWorker::TaskOutcome& outcome) {
    if (auto alive = weak.lock()) {
      // The count of a "macros-too-long" is that of the macros left out.
      alive->AnswerDelivery(call, DeliveryWord(outcome, any),
                            outcome.result.failed > 0 ? outcome.result.failed : outcome.result.refused,
                            outcome.result.transfers);
    }
  });
}

// UI thread: Lighting1's methods other than SetFrame.
DBusMessage* LightingCall(DBusMessage* call, Core& core, KeyboardDlg& window) {
  const std::string member = dbus_message_get_member(call);
  if (member == "Modes" || member == "SetMode" || member == "SetKeyColours" || member == "SelectScheme") {
    return BusCalls(window).Run(call);
  }
  if (member == "FrameKeys") {
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter args;
    DBusMessageIter list;
    dbus_message_iter_init_append(reply, &args);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &list);
    for (const std::uint32_t code : core.frameKeys) {
      const std::string name = platform::ToUtf8(KeyName(window.Layout(), static_cast<int>(code)));
      const char* text = name.c_str();
      dbus_message_iter_append_basic(&list, DBUS_TYPE_STRING, &text);
    }
    dbus_message_iter_close_container(&args, &list);
    return reply;
  }
  const char* sender = dbus_message_get_sender(call);
  const std::string caller = sender ? sender : "";
  if (member == "Release") {
    {
      std::scoped_lock lock(core.directLock);
      if (core.claimant != caller) return ErrorReply(call, error::kNotClaimed, "this client does not hold the direct mode");
    }
    EndDirect(core, window);
    return dbus_message_new_method_return(call);
  }
  // Claim.
  // The keyboard core says whether colours may be streamed now (the
  // keyboard on its cable, a family that streams them).
  if (const ServiceResult allowed = window.Service().ClaimDirect(); !allowed.Ok()) {
    return ErrorReply(call, error::kNotConnected, platform::ToUtf8(allowed.text));
  }
  std::string token;
  {
    std::scoped_lock lock(core.directLock);
    if (!core.claimant.empty() && core.claimant != caller) {
      return ErrorReply(call, error::kClaimed, "another program (" + core.claimant + ") holds the direct mode");
    }
    if (core.claimant.empty()) {
      // Watched before it counts as the holder, so that a client that is
      // already gone is seen to go.
      dbus_bus_add_match(core.connection, NameOwnerRule(caller).c_str(), nullptr);
      core.claimant = caller;
      window.QueueTask(DeviceTask::StartLightStream);
    }
    core.lastFrame = std::chrono::steady_clock::now();
    core.endPosted = false;
    std::random_device random;
    char text[17];
    std::snprintf(text, sizeof text, "%08x%08x", random(), random());
    token = text;
  }
  DBusMessage* reply = dbus_message_new_method_return(call);
  const char* text = token.c_str();
  dbus_message_append_args(reply, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
  return reply;
}

DBusHandlerResult OnObjectMessage(DBusConnection* connection, DBusMessage* message, void* data) {
  (void)connection;
  auto& core = *static_cast<Core*>(data);
  if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  const char* interfaceName = dbus_message_get_interface(message);
  const std::string interface = interfaceName ? interfaceName : "";
  const std::string member = dbus_message_get_member(message);
  if (interface == kIntrospectable || (interface.empty() && member == "Introspect")) {
    const std::string xml = IntrospectionXml();
    const char* text = xml.c_str();
    DBusMessage* reply = dbus_message_new_method_return(message);
    dbus_message_append_args(reply, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
    core.Send(reply);
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  if (interface == kProperties) {
    core.Send(PropertiesCall(message, core));
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  const Method* method = FindMethod(interface, member);
  if (!method) {
    core.Send(ErrorReply(message, HasInterface(interface) || interface.empty() ? error::kUnknownMethod
                                                                                : error::kUnknownInterface,
                         "no method " + member + (interface.empty() ? "" : " in " + interface)));
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  if (!dbus_message_has_signature(message, method->in)) {
    const char* given = dbus_message_get_signature(message);
    core.Send(ErrorReply(message, error::kInvalidArgs,
                         std::string(method->interface) + "." + method->member + " takes (" + method->in +
                             ") (" + method->inNames + "), not (" + (given ? given : "") + ")"));
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  if (method->onBusThread) {
    SetFrame(message, core);
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  dbus_message_ref(message);
  core.toUi(message);
  return DBUS_HANDLER_RESULT_HANDLED;
}

// The holder of the direct mode left the bus (it ended or crashed): the
// stored light comes back.
DBusHandlerResult OnFilter(DBusConnection* connection, DBusMessage* message, void* data) {
  (void)connection;
  auto& core = *static_cast<Core*>(data);
  if (!dbus_message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged")) {
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }
  const char* name = nullptr;
  const char* before = nullptr;
  const char* after = nullptr;
  DBusError error;
  dbus_error_init(&error);
  if (dbus_message_get_args(message, &error, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before, DBUS_TYPE_STRING,
                            &after, DBUS_TYPE_INVALID)) {
    core.shells.OnNameOwnerChanged(name, after);
  }
  if (name && after && *after == '\0') {
    std::scoped_lock lock(core.directLock);
    if (core.claimant == name && !core.endPosted) {
      core.endPosted = true;
      core.postEndDirect();
    }
  }
  dbus_error_free(&error);
  return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

// The paths above the object, so that tools that walk the tree from "/"
// (busctl tree, d-feet) find it.
DBusHandlerResult OnParentMessage(DBusConnection* connection, DBusMessage* message, void* data) {
  (void)connection;
  auto& core = *static_cast<Core*>(data);
  if (!dbus_message_is_method_call(message, kIntrospectable, "Introspect")) {
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }
  const std::string path = dbus_message_get_path(message);
  const std::string object = kObjectPath;
  const std::string above = path == "/" ? path : path + "/";
  if (object.size() <= above.size() || object.compare(0, above.size(), above) != 0) {
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }
  const std::string below = object.substr(above.size());
  const std::string xml = ParentIntrospectionXml(below.substr(0, below.find('/')));
  const char* text = xml.c_str();
  DBusMessage* reply = dbus_message_new_method_return(message);
  dbus_message_append_args(reply, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
  core.Send(reply);
  return DBUS_HANDLER_RESULT_HANDLED;
}

}  // namespace

}  // namespace bus

BusService::BusService(KeyboardDlg& window) : m_window(window) {}

BusService::~BusService() { m_core.reset(); }

bool BusService::Start() {
  const std::string address = platform::SessionBusAddress();
  if (address.empty()) return false;
  dbus_threads_init_default();
  auto core = std::make_shared<bus::Core>();
  DBusError error;
  dbus_error_init(&error);
  core->connection = dbus_connection_open_private(address.c_str(), &error);
  if (!core->connection) {
    dbus_error_free(&error);
    return false;
  }
  dbus_connection_set_exit_on_disconnect(core->connection, FALSE);
  const bool named = dbus_bus_register(core->connection, &error) &&
                     dbus_bus_request_name(core->connection, bus::kBusName, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) ==
                         DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
  dbus_error_free(&error);
  if (!named) return false;

  std::weak_ptr<bus::Core> weak = core;
  KeyboardDlg* window = &m_window;
  core->state = bus::BusCalls(m_window).CurrentState();
  for (const auto& key : m_window.Layout().Keys()) core->frameKeys.push_back(key.code);
  core->postEndDirect = [weak, window] {
    window->PostToUi([weak, window] {
      if (auto alive = weak.lock()) {
        bus::EndDirect(*alive, *window);
        alive->refresh();
        window->WakeWorker();
      }
    });
  };
  core->refresh = [this] { Refresh(); };
  // The window ends this service before its worker goes.
  core->wakeWorker = [window] { window->WakeWorker(); };
  // UI thread: runs `call` (its reference is dropped here) and answers it.
  // `checked` is set for a profile import whose file was read already.
  auto runOnUi = [weak, window](DBusMessage* call, const std::optional<ProfileImport>& checked) {
    if (auto alive = weak.lock()) {
      const std::string interface = bus::InterfaceOf(call);
      if (interface == bus::kKeyboard && std::string(dbus_message_get_member(call)) == "Delivery") {
        bus::AwaitDelivery(call, alive, *window);
        dbus_message_unref(call);
        return;
      }
      if (interface == bus::kFocus) {
        alive->Send(bus::FocusCall(call, alive->shells, *window));
        dbus_message_unref(call);
        return;
      }
      const bool lighting = interface == bus::kLighting;
      const std::uint64_t before = window->Worker().QueuedCount();
      const int profileBefore = window->Store().DbGetCurrentProfile();
      const unsigned announcedBefore = window->AnnouncedCount();
      DBusMessage* reply = nullptr;
      if (checked && checked->refusal.failure != ImportFailure::None) {
        reply = bus::BusCalls(*window).ImportRefused(call, *checked);
      } else {
        reply = lighting ? bus::LightingCall(call, *alive, *window) : bus::BusCalls(*window).Run(call);
      }
      const char* sender = dbus_message_get_sender(call);
      bus::NoteQueued(*alive, sender ? sender : "", before, window->Worker().QueuedCount());
      // The worker streams the frames of a direct mode claimed now.
      if (lighting) window->WakeWorker();
      // A profile another program chose (kestrelctl among them) is
      // announced, unless a rule's switch during the call already was.
      if (window->Store().DbGetCurrentProfile() != profileBefore && window->AnnouncedCount() == announcedBefore) {
        window->AnnounceProfile(KeyboardDlg::ProfileCause::AnotherProgram);
      }
      if (!reply) reply = bus::ErrorReply(call, bus::error::kInvalidArgs, "the arguments cannot be read");
      alive->Send(reply);
      alive->refresh();
    }
    dbus_message_unref(call);
  };
  core->toUi = [weak, window, runOnUi](DBusMessage* call) {
    const char* member = dbus_message_get_member(call);
    if (bus::InterfaceOf(call) == bus::kProfiles && member && std::string(member) == "Import") {
      // A profile file is read and checked on a thread of its own, so that
      // the bus answers other calls meanwhile; only a file that passed
      // reaches the store, on the UI thread.
      if (auto alive = weak.lock()) {
        alive->StartReader([window, runOnUi, call] {
          const char* path = nullptr;
          std::optional<ProfileImport> checked;
          if (dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &path, DBUS_TYPE_INVALID) && path &&
              path[0] == '/') {
            checked = CheckProfileFile(platform::FromUtf8(path));
          }
          window->PostToUi([runOnUi, call, checked] { runOnUi(call, checked); });
        });
        return;
      }
    }
    window->PostToUi([runOnUi, call] { runOnUi(call, std::nullopt); });
  };
  DBusObjectPathVTable object{};
  object.message_function = &bus::OnObjectMessage;
  DBusObjectPathVTable parents{};
  parents.message_function = &bus::OnParentMessage;
  if (!dbus_connection_register_object_path(core->connection, bus::kObjectPath, &object, core.get()) ||
      !dbus_connection_register_fallback(core->connection, "/", &parents, core.get()) ||
      !dbus_connection_add_filter(core->connection, &bus::OnFilter, core.get(), nullptr)) {
    return false;
  }
  core->shells.Watch(core->connection);
  core->wait = std::make_unique<platform::DBusWait>(core->connection);
  bus::Core* raw = core.get();
  core->reader = std::thread([raw] {
    while (raw->wait->WaitAndDispatch()) {
    }
  });
  // The script reports to the name just taken.
  core->kwinScript =
      std::make_unique<KWinScript>(address, platform::ToUtf8(platform::ModuleFolder()) + "kwin/kestrel-focus.js");
  m_core = std::move(core);
  return true;
}

void BusService::Refresh() {
  if (!m_core) return;
  bus::PublishedState now = bus::BusCalls(m_window).CurrentState();
  now.directClaimed = DirectClaimed();
  bus::PublishedState before;
  {
    std::scoped_lock lock(m_core->lock);
    before = m_core->state;
    m_core->state = now;
  }
  if (now == before) return;
  for (const char* interface : {bus::kKeyboard, bus::kProfiles, bus::kLighting, bus::kSession}) {
    DBusMessage* signal = dbus_message_new_signal(bus::kObjectPath, bus::kProperties, "PropertiesChanged");
    DBusMessageIter args;
    dbus_message_iter_init_append(signal, &args);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &interface);
    const int changed = bus::AppendProperties(&args, interface, now, &before);
    DBusMessageIter invalidated;
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &invalidated);
    dbus_message_iter_close_container(&args, &invalidated);
    if (changed > 0) {
      m_core->Send(signal);
    } else {
      dbus_message_unref(signal);
    }
  }
  if (now.connected != before.connected || now.deviceName != before.deviceName) {
    DBusMessage* signal = dbus_message_new_signal(bus::kObjectPath, bus::kKeyboard, "ConnectionChanged");
    const dbus_bool_t connected = now.connected ? TRUE : FALSE;
    const char* name = now.deviceName.c_str();
    dbus_message_append_args(signal, DBUS_TYPE_BOOLEAN, &connected, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    m_core->Send(signal);
  }
}

void BusService::GiveLightBack(std::chrono::milliseconds deadline) {
  if (!DirectClaimed()) return;
  DeviceWorker& worker = m_window.Worker();
  const std::uint64_t before = worker.QueuedCount();
  bus::EndDirect(*m_core, m_window);
  Refresh();
  struct Wait {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
  };
  auto wait = std::make_shared<Wait>();
  worker.WhenTasksRun(before, worker.QueuedCount(), [wait](const DeviceWorker::TaskOutcome&) {
    std::scoped_lock lock(wait->lock);
    wait->finished = true;
    wait->done.notify_all();
  });
  std::unique_lock lock(wait->lock);
  wait->done.wait_for(lock, deadline, [&wait] { return wait->finished; });
}

bool BusService::DirectClaimed() const {
  if (!m_core) return false;
  std::scoped_lock lock(m_core->directLock);
  return !m_core->claimant.empty();
}

bool BusService::RunStep(const KeyboardLayout& layout, ReportProtocol& protocol, const ProtocolInputs& inputs,
                         bool present) {
  if (!TakeDirectFrame(m_frame)) return false;
  if (!m_frame.empty() && present) protocol.StreamFrame(inputs, layout, m_frame);
  return true;
}

bool BusService::TakeDirectFrame(std::vector<KeyColour>& frame) {
  frame.clear();
  if (!m_core) return false;
  std::scoped_lock lock(m_core->directLock);
  if (m_core->claimant.empty()) return false;
  if (std::chrono::steady_clock::now() - m_core->lastFrame > std::chrono::seconds(5)) {
    // A holder that stopped sending (hung, or forgot to release) does not
    // keep the keyboard dark for ever.
    if (!m_core->endPosted) {
      m_core->endPosted = true;
      m_core->postEndDirect();
    }
    return true;
  }
  if (m_core->frameFresh) {
    frame = m_core->frame;
    m_core->frameFresh = false;
  }
  return true;
}
