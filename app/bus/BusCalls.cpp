#include "app/bus/BusCalls.h"

#include <vector>

#include "app/AppContext.h"
#include "app/KeyboardDlg.h"
#include "app/Language.h"
#include "app/TextIds.h"
#include "app/bus/BusInterfaces.h"
#include "app/pages/HomePage.h"
#include "device/DeviceTask.h"
#include "model/KeyNames.h"
#include "model/NameRules.h"
#include "platform/TextConvert.h"
#include "store/KeyAssignmentRules.h"
#include "store/SettingsStore.h"

namespace bus {

namespace {

// The text of a disabled key's tip, as the custom key page stores it.
constexpr int kDisabledText = 202;

std::string ConnectionModeWord(int mode) {
  switch (mode) {
    case 0:
      return "cable";
    case 1:
      return "wireless-1";
    case 2:
      return "wireless-2";
    default:
      return "";
  }
}

DBusMessage* EmptyReply(DBusMessage* call) { return dbus_message_new_method_return(call); }

// Reads the call's arguments, whose types the bus thread has checked.
template <typename... Args>
bool ReadArgs(DBusMessage* call, Args... args) {
  DBusError error;
  dbus_error_init(&error);
  const bool read = dbus_message_get_args(call, &error, args..., DBUS_TYPE_INVALID);
  dbus_error_free(&error);
  return read;
}

}  // namespace

DBusMessage* ErrorReply(DBusMessage* call, const char* name, const std::string& text) {
  return dbus_message_new_error(call, name, text.c_str());
}

PublishedState BusCalls::CurrentState() {
  PublishedState state;
  const PresenceState presence = m_window.GetPresence();
  const DeviceStatus status = m_window.Home().GetStatus();
  state.connected = status == DeviceStatus::Present;
  state.accessible = status != DeviceStatus::PresentNotAccessible;
  state.connectionMode = state.connected ? ConnectionModeWord(presence.connectionMode) : std::string();
  state.deviceName = state.connected ? platform::ToUtf8(m_window.Home().ConnectedName()) : std::string();
  state.currentProfile = m_window.Store().DbGetCurrentProfile();
  return state;
}

std::wstring BusCalls::Text(int id) const { return GetLanguageString(kLanguageSection, id); }

int BusCalls::ProfileOrCurrent(int profile) {
  if (profile == 0) return m_window.Store().DbGetCurrentProfile();
  std::wstring name;
  return profile > 0 && m_window.Store().DbGetProfileName(profile, name) ? profile : 0;
}

DBusMessage* BusCalls::RuleError(DBusMessage* call, const RuleResult& result, const std::string& what) {
  switch (result.outcome) {
    case RuleOutcome::Done:
      return EmptyReply(call);
    case RuleOutcome::NotFound:
      return ErrorReply(call, error::kNoSuchProfile, what + " does not exist");
    case RuleOutcome::Failed:
      return ErrorReply(call, error::kStoreRefused,
                        "the settings database could not store the change; nothing changed");
    case RuleOutcome::Refused:
      break;
  }
  // The message box's title and text, as the window shows them.
  std::string text = result.textId != 0 ? platform::ToUtf8(Text(result.textId)) : std::string();
  const std::string title = result.titleId != 0 ? platform::ToUtf8(Text(result.titleId)) : std::string();
  if (text.empty()) text = what + ": refused";
  else if (!title.empty()) text = title + ": " + text;
  return ErrorReply(call, result.limit ? error::kLimitReached : error::kRefused, text);
}

DBusMessage* BusCalls::Run(DBusMessage* call) {
  const std::string interface = dbus_message_get_interface(call);
  const std::string member = dbus_message_get_member(call);
  if (interface == kProfiles) return Profiles(call, member);
  if (interface == kKeys) return Keys(call, member);
  return ErrorReply(call, error::kUnknownMethod, "no method " + interface + "." + member);
}

DBusMessage* BusCalls::Profiles(DBusMessage* call, const std::string& member) {
  ProfileRules rules = m_window.Profiles();
  if (member == "List") {
    const std::vector<Profile> profiles = rules.LoadProfiles();
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter args;
    DBusMessageIter list;
    dbus_message_iter_init_append(reply, &args);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "(is)", &list);
    for (const Profile& profile : profiles) {
      DBusMessageIter entry;
      const dbus_int32_t id = profile.profile;
      const std::string name = platform::ToUtf8(rules.DisplayName(profile));
      const char* text = name.c_str();
      dbus_message_iter_open_container(&list, DBUS_TYPE_STRUCT, nullptr, &entry);
      dbus_message_iter_append_basic(&entry, DBUS_TYPE_INT32, &id);
      dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &text);
      dbus_message_iter_close_container(&list, &entry);
    }
    dbus_message_iter_close_container(&args, &list);
    return reply;
  }
  if (member == "Add") {
    const char* name = nullptr;
    if (!ReadArgs(call, DBUS_TYPE_STRING, &name)) return nullptr;
    const RuleResult result = rules.AddProfile(platform::FromUtf8(name));
    if (!result.Ok()) return RuleError(call, result, "the new profile");
    m_window.LoadProfileList();
    DBusMessage* reply = dbus_message_new_method_return(call);
    const dbus_int32_t id = result.id;
    dbus_message_append_args(reply, DBUS_TYPE_INT32, &id, DBUS_TYPE_INVALID);
    return reply;
  }
  dbus_int32_t profile = 0;
  const char* name = nullptr;
  const bool read = member == "Rename" ? ReadArgs(call, DBUS_TYPE_INT32, &profile, DBUS_TYPE_STRING, &name)
                                       : ReadArgs(call, DBUS_TYPE_INT32, &profile);
  if (!read) return nullptr;
  const std::string what = "profile " + std::to_string(profile);
  const int before = m_window.Store().DbGetCurrentProfile();
  RuleResult result;
  if (member == "Select") {
    result = rules.SelectProfile(profile);
  } else if (member == "Rename") {
    result = rules.RenameProfile(profile, platform::FromUtf8(name));
  } else if (member == "Delete") {
    result = rules.DeleteProfile(profile);
    if (result.outcome == RuleOutcome::Refused && result.textId == 0) {
      return ErrorReply(call, error::kRefused, "the only profile cannot be deleted");
    }
  } else {
    return ErrorReply(call, error::kUnknownMethod, "no method " + member);
  }
  if (!result.Ok()) return RuleError(call, result, what);
  m_window.LoadProfileList();
  // Choosing the shown profile again sends it again, as a click on it does.
  if (member == "Select" || m_window.Store().DbGetCurrentProfile() != before) {
    m_window.QueueTask(TaskCode(DeviceTask::WriteKeyAssignments));
  }
  return EmptyReply(call);
}

DBusMessage* BusCalls::Keys(DBusMessage* call, const std::string& member) {
  dbus_int32_t asked = 0;
  const char* keyWord = nullptr;
  const char* functionWord = nullptr;
  dbus_int32_t macroId = 0;
  bool read = false;
  if (member == "List") {
    read = ReadArgs(call, DBUS_TYPE_INT32, &asked);
  } else if (member == "Assign") {
    read = ReadArgs(call, DBUS_TYPE_INT32, &asked, DBUS_TYPE_STRING, &keyWord, DBUS_TYPE_STRING, &functionWord);
  } else if (member == "AssignMacro") {
    read = ReadArgs(call, DBUS_TYPE_INT32, &asked, DBUS_TYPE_STRING, &keyWord, DBUS_TYPE_INT32, &macroId);
  } else {
    read = ReadArgs(call, DBUS_TYPE_INT32, &asked, DBUS_TYPE_STRING, &keyWord);
  }
  if (!read) return nullptr;
  const int profile = ProfileOrCurrent(asked);
  if (profile == 0) return ErrorReply(call, error::kNoSuchProfile, "profile " + std::to_string(asked) + " does not exist");
  SettingsStore& store = m_window.Store();
  const KeyboardLayout& layout = m_window.Layout();

  if (member == "List") {
    std::vector<KeyAssignment> assignments;
    store.DbListKeyAssignments(profile, 0, assignments);
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter args;
    DBusMessageIter list;
    dbus_message_iter_init_append(reply, &args);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "(sss)", &list);
    for (const KeyAssignment& assignment : assignments) {
      const std::string key = platform::ToUtf8(KeyName(layout, assignment.key_code));
      const std::string description = platform::ToUtf8(assignment.macro_desc);
      const char* texts[] = {key.c_str(), KeyAssignmentRules::TypeWord(assignment.macro_type), description.c_str()};
      DBusMessageIter entry;
      dbus_message_iter_open_container(&list, DBUS_TYPE_STRUCT, nullptr, &entry);
      for (const char*& text : texts) dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &text);
      dbus_message_iter_close_container(&list, &entry);
    }
    dbus_message_iter_close_container(&args, &list);
    return reply;
  }

  const auto key = ResolveKey(layout, keyWord);
  if (!key) return ErrorReply(call, error::kNoSuchKey, std::string("the keyboard has no key named ") + keyWord);
  const TextLookup text = [this](int id) { return Text(id); };
  KeyAssignmentRules rules(store);
  RuleResult result;
  if (member == "Assign") {
    const KeyFunctionEntry* function = ResolveFunction(functionWord, text);
    if (function == nullptr) {
      return ErrorReply(call, error::kNoSuchFunction, std::string("there is no function named ") + functionWord);
    }
    result = rules.AssignFunction(profile, *key, function->code, 0, 0, FunctionDescription(*function, text));
  } else if (member == "AssignMacro") {
    Macro macro;
    if (macroId <= 0 || !store.DbGetMacro(macroId, macro)) {
      return ErrorReply(call, error::kNoSuchMacro, "macro " + std::to_string(macroId) + " does not exist");
    }
    result = rules.AssignMacro(profile, *key, macroId,
                               MacroDisplayName(macro.name, LanguageId.load(), Text(TextId::MacroWord)));
  } else if (member == "Disable") {
    result = rules.DisableKey(profile, *key, Text(kDisabledText));
  } else if (member == "Restore") {
    result = rules.RestoreKey(profile, *key);
  } else {
    return ErrorReply(call, error::kUnknownMethod, "no method " + member);
  }
  if (!result.Ok()) return RuleError(call, result, std::string("key ") + keyWord);
  m_window.ShowAssignments(m_window.GetCurrentProfile());
  // Only the profile the keyboard holds is written, and only the key that
  // changed where the keyboard takes one key at a time.
  if (profile == store.DbGetCurrentProfile()) {
    m_window.MarkKeyChanged(*key);
    m_window.QueueTask(TaskCode(DeviceTask::WriteKeyAssignments));
  }
  return EmptyReply(call);
}

}  // namespace bus
