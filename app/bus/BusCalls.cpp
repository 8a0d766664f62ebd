#include "app/bus/BusCalls.h"

#include <cerrno>
#include <cwctype>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "app/AppContext.h"
#include "app/KeyboardDlg.h"
#include "app/SdkLight.h"
#include "app/Language.h"
#include "app/TextIds.h"
#include "app/bus/BusInterfaces.h"
#include "app/bus/BusLightRequest.h"
#include "app/pages/HomePage.h"
#include "app/pages/LightPage.h"
#include "app/pages/MacroPage.h"
#include "device/DeviceTask.h"
#include "lighting/ColourText.h"
#include "model/AssignmentType.h"
#include "model/LightCapability.h"
#include "lighting/LightDirection.h"
#include "lighting/LightingHost.h"
#include "lighting/LightingModel.h"
#include "macros/MacroRules.h"
#include "model/KeyNames.h"
#include "model/LightRows.h"
#include "model/NameRules.h"
#include "platform/SessionBus.h"
#include "platform/TextConvert.h"
#include "app/pages/ActivationDlg.h"
#include "app/service/KeyboardService.h"
#include "app/service/LightRules.h"
#include "store/ActivationRules.h"
#include "store/AssignmentDescription.h"
#include "store/ExchangeFile.h"
#include "store/ImportReport.h"
#include "store/KeyAssignmentRules.h"
#include "store/MacroFile.h"
#include "store/ProfileFile.h"
#include "store/SettingsStore.h"

namespace bus {

namespace {

DBusMessage* EmptyReply(DBusMessage* call) { return dbus_message_new_method_return(call); }

DBusMessage* NumberReply(DBusMessage* call, int number) {
  DBusMessage* reply = dbus_message_new_method_return(call);
  const dbus_int32_t value = number;
  dbus_message_append_args(reply, DBUS_TYPE_INT32, &value, DBUS_TYPE_INVALID);
  return reply;
}

// The a(is) of the lists: profiles, light modes, macros.
using IdNames = std::vector<std::pair<int, std::string>>;
DBusMessage* IdNameReply(DBusMessage* call, const IdNames& names) {
  DBusMessage* reply = dbus_message_new_method_return(call);
  DBusMessageIter args;
  DBusMessageIter list;
  dbus_message_iter_init_append(reply, &args);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "(is)", &list);
  for (const auto& [number, name] : names) {
    DBusMessageIter entry;
    const dbus_int32_t id = number;
    const char* text = name.c_str();
    dbus_message_iter_open_container(&list, DBUS_TYPE_STRUCT, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_INT32, &id);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &text);
    dbus_message_iter_close_container(&list, &entry);
  }
  dbus_message_iter_close_container(&args, &list);
  return reply;
}

// Reads the call's arguments, whose types the bus thread has checked.
template <typename... Args>
bool ReadArgs(DBusMessage* call, Args... args) {
  DBusError error;
  dbus_error_init(&error);
  const bool read = dbus_message_get_args(call, &error, args..., DBUS_TYPE_INVALID);
  dbus_error_free(&error);
  return read;
}

// The error of an import that stored nothing: a limit, a rule of the
// window, a store that could not take it, or a file that is no exchange
// file (or could not be read), which the caller named.
const char* ImportErrorName(ImportFailure failure, ImportLimit limit) {
  if (limit != ImportLimit::None) return error::kLimitReached;
  switch (failure) {
    case ImportFailure::BrokenRule:
      return error::kRefused;
    case ImportFailure::FileTooLarge:
    case ImportFailure::TooManyProfiles:
    case ImportFailure::TooManyMacros:
      return error::kLimitReached;
    case ImportFailure::StoreFailed:
      return error::kStoreRefused;
    default:
      return error::kInvalidArgs;
  }
}

// Why the program will not read (`reading`) or write the file a caller
// names; empty when it may.  Only absolute paths (the program's working
// folder means nothing to the caller) of regular files: a pipe or a device
// would hang or feed the program without end.
std::string FileRefusal(const std::string& path, bool reading, std::uintmax_t largest = kMaxMacroFileBytes) {
  namespace fs = std::filesystem;
  const fs::path file(path);
  if (!file.is_absolute()) return path + ": the path must be absolute";
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (reading) {
    if (!fs::exists(status)) return path + ": no such file";
    if (!fs::is_regular_file(status)) return path + ": not a regular file";
    if (FileLargerThan(platform::FromUtf8(path), largest)) return path + ": the file is too large";
    return {};
  }
  if (fs::exists(status) && !fs::is_regular_file(status)) return path + ": not a regular file";
  if (!fs::is_directory(file.parent_path(), error)) return path + ": its folder does not exist";
  return {};
}

// Export writes a new file only; ExportFile replaces a regular file when
// its last argument says so.  Neither follows a link at the path: a caller
// on the bus cannot have Kestrel write through one or over a file it did
// not name for replacing.
std::optional<XmlDocument::Existing> ReadExportArgs(DBusMessage* call, const std::string& member, dbus_int32_t& id,
                                                    const char*& path) {
  if (member == "Export") {
    if (!ReadArgs(call, DBUS_TYPE_INT32, &id, DBUS_TYPE_STRING, &path)) return std::nullopt;
    return XmlDocument::Existing::Keep;
  }
  dbus_bool_t replace = FALSE;
  if (!ReadArgs(call, DBUS_TYPE_INT32, &id, DBUS_TYPE_STRING, &path, DBUS_TYPE_BOOLEAN, &replace)) return std::nullopt;
  return replace ? XmlDocument::Existing::Replace : XmlDocument::Existing::Keep;
}

// Why an export wrote nothing, as the bus says it: a kept file or a link is
// the caller's to change, anything else the system's refusal.
DBusMessage* ExportFailure(DBusMessage* call, const std::string& path, ExportResult result, int saveError,
                           const std::string& unreadable) {
  if (result != ExportResult::SaveFailed) return ErrorReply(call, error::kStoreRefused, unreadable);
  if (saveError == EEXIST) {
    return ErrorReply(call, error::kRefused, path + " already exists; ExportFile with replace true replaces it");
  }
  if (saveError == ELOOP) {
    return ErrorReply(call, error::kRefused, path + " is a symbolic link, which an export never follows");
  }
  return ErrorReply(call, error::kStoreRefused, "cannot write " + path + ": " + SaveErrorWords(saveError));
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
  state.connectionMode = state.connected ? ConnectionWord(presence.connectionMode) : std::string();
  state.deviceName = state.connected ? platform::ToUtf8(m_window.Home().ConnectedName()) : std::string();
  state.currentProfile = m_window.Store().DbGetCurrentProfile();
  // The window's mode: the light page names it before it stores it.
  state.lightMode = m_window.GetCurrentLightMode();
  if (state.lightMode == 0) state.lightMode = m_window.Store().DbGetCurrentLightMode(kLightProfile);
  const SdkLight* sdk = m_window.Sdk();
  state.lightingProgramsPort = sdk && sdk->Serving() ? sdk->Port() : 0;
  AddSessionLight(state, m_window.SessionLight());
  return state;
}

DBusMessage* BusCalls::ImportRefused(DBusMessage* call, const ProfileImport& checked) {
  const char* path = nullptr;
  if (!ReadArgs(call, DBUS_TYPE_STRING, &path)) return nullptr;
  if (const std::string refusal = FileRefusal(path, true, kMaxProfileFileBytes); !refusal.empty()) {
    return ErrorReply(call, error::kInvalidArgs, refusal);
  }
  const std::wstring text =
      ProfileImportMessage(platform::FromUtf8(path), checked, [this](int id) { return Text(id); }, LanguageId);
  return ErrorReply(call, ImportErrorName(checked.refusal.failure, checked.limit), platform::ToUtf8(text));
}

std::wstring BusCalls::Text(int id) const { return GetLanguageString(kLanguageSection, id); }

int BusCalls::ProfileOrCurrent(int profile) {
  if (profile == 0) return m_window.Store().DbGetCurrentProfile();
  std::wstring name;
  return profile > 0 && m_window.Store().DbGetProfileName(profile, name) ? profile : 0;
}

DBusMessage* BusCalls::ServiceReply(DBusMessage* call, const ServiceResult& result) {
  const std::string text = platform::ToUtf8(result.text);
  switch (result.outcome) {
    case ServiceOutcome::Done:
      return EmptyReply(call);
    case ServiceOutcome::NotFound:
      switch (result.missing) {
        case ServiceMissing::Profile:
          return ErrorReply(call, error::kNoSuchProfile, text);
        case ServiceMissing::Key:
          return ErrorReply(call, error::kNoSuchKey, text);
        case ServiceMissing::Function:
          return ErrorReply(call, error::kNoSuchFunction, text);
        case ServiceMissing::Macro:
          return ErrorReply(call, error::kNoSuchMacro, text);
        case ServiceMissing::Mode:
          return ErrorReply(call, error::kNoSuchMode, text);
        case ServiceMissing::ActionProfile:
          // The action's value names no profile: a wrong argument of it.
          return ErrorReply(call, error::kInvalidArgs, text);
        case ServiceMissing::None:
          break;
      }
      return ErrorReply(call, InterfaceOf(call) == kMacros ? error::kNoSuchMacro : error::kNoSuchMode, text);
    case ServiceOutcome::LimitReached:
      return ErrorReply(call, error::kLimitReached, text);
    case ServiceOutcome::InvalidArgument:
      return ErrorReply(call, error::kInvalidArgs, text);
    case ServiceOutcome::Refused:
      return ErrorReply(call, error::kRefused, text);
    case ServiceOutcome::NotConnected:
      return ErrorReply(call, error::kNotConnected, text);
    case ServiceOutcome::StoreFailed:
      break;
  }
  return ErrorReply(call, error::kStoreRefused, text);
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
  std::string text = platform::ToUtf8(RefusalText(result, [this](int id) { return Text(id); }));
  if (text.empty()) text = what + ": refused";
  return ErrorReply(call, result.limit ? error::kLimitReached : error::kRefused, text);
}

DBusMessage* BusCalls::Run(DBusMessage* call) {
  const std::string interface = InterfaceOf(call);
  const std::string member = dbus_message_get_member(call);
  if (interface == kProfiles) return Profiles(call, member);
  if (interface == kKeys) return Keys(call, member);
  if (interface == kLighting) return Lighting(call, member);
  if (interface == kMacros) return Macros(call, member);
  if (interface == kKeyboard) return Keyboard(call, member);
  if (interface == kSession) return Session(call, member);
  return ErrorReply(call, error::kUnknownMethod, "no method " + interface + "." + member);
}

DBusMessage* BusCalls::Profiles(DBusMessage* call, const std::string& member) {
  if (member == "AddRule" || member == "RemoveRule" || member == "SetRuleEnabled" || member == "SetDefault") {
    return Rules(call, member);
  }
  ProfileRules rules = m_window.Profiles();
  if (member == "List") {
    IdNames list;
    for (const Profile& profile : rules.LoadProfiles()) {
      list.emplace_back(profile.profile, platform::ToUtf8(rules.DisplayName(profile)));
    }
    return IdNameReply(call, list);
  }
  if (member == "Add") {
    const char* name = nullptr;
    if (!ReadArgs(call, DBUS_TYPE_STRING, &name)) return nullptr;
    const RuleResult result = rules.AddProfile(platform::FromUtf8(name));
    if (!result.Ok()) return RuleError(call, result, "the new profile");
    m_window.LoadProfileList();
    // As the profile list does after an addition, and kestrelctl without
    // a window: the keyboard hears the keys again.
    m_window.QueueTask(DeviceTask::WriteKeyAssignments);
    DBusMessage* reply = dbus_message_new_method_return(call);
    const dbus_int32_t id = result.id;
    dbus_message_append_args(reply, DBUS_TYPE_INT32, &id, DBUS_TYPE_INVALID);
    return reply;
  }
  if (member == "Import") {
    const char* path = nullptr;
    if (!ReadArgs(call, DBUS_TYPE_STRING, &path)) return nullptr;
    if (const std::string refusal = FileRefusal(path, true, kMaxProfileFileBytes); !refusal.empty()) {
      return ErrorReply(call, error::kInvalidArgs, refusal);
    }
    const ProfileImportAnswer answer = m_window.Service().ImportProfile(platform::FromUtf8(path), Door::Bus);
    if (!answer.result.Ok()) {
      const ImportRefusal& refusal = answer.imported.refusal;
      // A store that took nothing says its own reason under its own name.
      if (answer.result.outcome == ServiceOutcome::StoreFailed) return ServiceReply(call, answer.result);
      return ErrorReply(call, ImportErrorName(refusal.failure, answer.imported.limit),
                        platform::ToUtf8(answer.result.text));
    }
    return NumberReply(call, answer.imported.profile);
  }
  dbus_int32_t profile = 0;
  const char* name = nullptr;
  std::optional<XmlDocument::Existing> existing;
  const bool exporting = member == "Export" || member == "ExportFile";
  std::wstring stored;
  if (exporting) existing = ReadExportArgs(call, member, profile, name);
  const bool read = exporting             ? existing.has_value()
                    : member == "Rename" ? ReadArgs(call, DBUS_TYPE_INT32, &profile, DBUS_TYPE_STRING, &name)
                                         : ReadArgs(call, DBUS_TYPE_INT32, &profile);
  if (!read) return nullptr;
  if (exporting) {
    // The store's trouble or a missing profile first, then the path.
    if (!m_window.Service().StoreReadable().Ok() || profile <= 0 ||
        !m_window.Store().DbGetProfileName(profile, stored)) {
      return ServiceReply(call, m_window.Service().ExportProfile(profile, {}, *existing));
    }
    if (const std::string refusal = FileRefusal(name, false); !refusal.empty()) {
      return ErrorReply(call, error::kInvalidArgs, refusal);
    }
    int saveError = 0;
    const ServiceResult result =
        m_window.Service().ExportProfile(profile, platform::FromUtf8(name), *existing, &saveError);
    if (result.outcome == ServiceOutcome::StoreFailed && saveError != 0) {
      return ExportFailure(call, name, ExportResult::SaveFailed, saveError, "");
    }
    return ServiceReply(call, result);
  }
  if (member == "Select") return ServiceReply(call, m_window.Service().SelectProfile(profile, Door::Bus));
  const std::string what = "profile " + std::to_string(profile);
  const int before = m_window.Store().DbGetCurrentProfile();
  RuleResult result;
  if (member == "Rename") {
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
  // A deletion sends the keys as kestrelctl does without a window.
  if (member == "Delete" || m_window.Store().DbGetCurrentProfile() != before) {
    m_window.QueueTask(DeviceTask::WriteKeyAssignments);
  }
  return EmptyReply(call);
}

DBusMessage* BusCalls::Rules(DBusMessage* call, const std::string& member) {
  ActivationRules rules = m_window.ActivationRuleSet();
  dbus_int32_t profile = 0;
  const char* program = nullptr;
  dbus_bool_t enabled = TRUE;
  bool read = false;
  if (member == "SetDefault") {
    read = ReadArgs(call, DBUS_TYPE_INT32, &profile);
  } else if (member == "SetRuleEnabled") {
    read = ReadArgs(call, DBUS_TYPE_INT32, &profile, DBUS_TYPE_STRING, &program, DBUS_TYPE_BOOLEAN, &enabled);
  } else {
    read = ReadArgs(call, DBUS_TYPE_INT32, &profile, DBUS_TYPE_STRING, &program);
  }
  if (!read) return nullptr;
  const std::string what = "profile " + std::to_string(profile);
  // 0 clears the default; a negative number names no profile at all, and
  // is refused rather than taken as "none", so that a script's wrong
  // number never clears what the user set.
  if (profile < 0 || (profile == 0 && member != "SetDefault")) {
    return ErrorReply(call, error::kNoSuchProfile, what + " does not exist");
  }
  RuleResult result;
  if (member == "SetDefault") {
    result = rules.SetDefaultProfile(profile);
  } else {
    const std::wstring application = platform::FromUtf8(program);
    if (member == "AddRule") {
      result = rules.Add(profile, application);
    } else {
      std::wstring name;
      if (!m_window.Store().DbGetProfileName(profile, name)) {
        return ErrorReply(call, error::kNoSuchProfile, what + " does not exist");
      }
      result = member == "RemoveRule" ? rules.Remove(profile, application)
                                      : rules.SetEnabled(profile, application, enabled != FALSE);
      if (result.outcome == RuleOutcome::NotFound) {
        return ErrorReply(call, error::kNoSuchRule, what + " has no rule for " + program);
      }
    }
  }
  if (!result.Ok()) return RuleError(call, result, what);
  // The dialog open on these rules shows them as stored, and the program
  // in front is looked at again: a rule for it switches the profile now,
  // and the caption and the tray say why.
  if (ActivationDlg* dialog = ActivationDlg::Shown()) dialog->ShowStored();
  m_window.OnActivationRulesChanged();
  return EmptyReply(call);
}

DBusMessage* BusCalls::Keys(DBusMessage* call, const std::string& member) {
  dbus_int32_t asked = 0;
  const char* keyWord = nullptr;
  const char* functionWord = nullptr;
  dbus_int32_t macroId = 0;
  const char* actionValue = nullptr;
  bool read = false;
  if (member == "List") {
    read = ReadArgs(call, DBUS_TYPE_INT32, &asked);
  } else if (member == "Assign") {
    read = ReadArgs(call, DBUS_TYPE_INT32, &asked, DBUS_TYPE_STRING, &keyWord, DBUS_TYPE_STRING, &functionWord);
  } else if (member == "AssignMacro" || member == "AssignShortcut") {
    read = ReadArgs(call, DBUS_TYPE_INT32, &asked, DBUS_TYPE_STRING, &keyWord, DBUS_TYPE_INT32, &macroId);
  } else if (member == "AssignAction") {
    read = ReadArgs(call, DBUS_TYPE_INT32, &asked, DBUS_TYPE_STRING, &keyWord, DBUS_TYPE_STRING, &functionWord,
                    DBUS_TYPE_STRING, &actionValue);
  } else {
    read = ReadArgs(call, DBUS_TYPE_INT32, &asked, DBUS_TYPE_STRING, &keyWord);
  }
  if (!read) return nullptr;
  if (member != "List") {
    KeyRequest request;
    request.profile = asked;
    request.key = keyWord;
    if (member == "Assign") {
      request.change = KeyChange::Function;
      request.function = functionWord;
    } else if (member == "AssignMacro" || member == "AssignShortcut") {
      request.change = member == "AssignMacro" ? KeyChange::Macro : KeyChange::Shortcut;
      request.number = macroId;
    } else if (member == "AssignAction") {
      request.change = KeyChange::Action;
      request.function = functionWord;
      request.value = actionValue;
    } else if (member == "Disable") {
      request.change = KeyChange::Disable;
    } else if (member == "Restore") {
      request.change = KeyChange::Restore;
    } else {
      return ErrorReply(call, error::kUnknownMethod, "no method " + member);
    }
    return ServiceReply(call, m_window.Service().AssignKey(request, Door::Bus));
  }
  const int profile = ProfileOrCurrent(asked);
  if (profile == 0) {
    if (const ServiceResult closed = m_window.Service().StoreReadable(); !closed.Ok()) return ServiceReply(call, closed);
    return ErrorReply(call, error::kNoSuchProfile, "profile " + std::to_string(asked) + " does not exist");
  }
  SettingsStore& store = m_window.Store();
  const KeyboardLayout& layout = m_window.Layout();

  std::vector<KeyAssignment> assignments;
  store.DbListKeyAssignments(profile, 0, assignments);
  // Named in the language in force, whatever it was when assigned.
  const AssignmentNaming naming{[this](int id) { return Text(id); }, LanguageId.load(), Text(TextId::MacroWord)};
  DBusMessage* reply = dbus_message_new_method_return(call);
  DBusMessageIter args;
  DBusMessageIter list;
  dbus_message_iter_init_append(reply, &args);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "(sss)", &list);
  for (const KeyAssignment& assignment : assignments) {
    const std::string key = platform::ToUtf8(KeyName(layout, assignment.key_code));
    const std::string description = platform::ToUtf8(AssignmentDescription(store, assignment, naming));
    const char* texts[] = {key.c_str(), KeyAssignmentRules::TypeWord(assignment.macro_type), description.c_str()};
    DBusMessageIter entry;
    dbus_message_iter_open_container(&list, DBUS_TYPE_STRUCT, nullptr, &entry);
    for (const char*& text : texts) dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &text);
    dbus_message_iter_close_container(&list, &entry);
  }
  dbus_message_iter_close_container(&args, &list);
  return reply;
}

DBusMessage* BusCalls::Lighting(DBusMessage* call, const std::string& member) {
  const DeviceFeatures& features = m_window.Features();
  if (member == "Modes") {
    IdNames list;
    for (const LightModeEntry& entry : features.light_modes) {
      list.emplace_back(entry.mode, platform::ToUtf8(ShownModeName(entry, m_window.Service().Texts())));
    }
    return IdNameReply(call, list);
  }
  if (member == "SetKeyColours") return KeyColours(call);
  if (member == "SelectScheme") return Scheme(call);
  if (member != "SetMode") return ErrorReply(call, error::kUnknownMethod, "no method " + member);

  // SetMode(name, options): decoded here, checked whole by the keyboard
  // core before anything is stored.
  LightRequest request;
  if (DBusMessage* unreadable = ReadLightRequest(call, request)) return unreadable;
  return ServiceReply(call, m_window.Service().SetLight(request, Door::Bus));
}

// Keyboard1.Apply and Reset: what kestrelctl apply and reset do, by the
// one writer.  Apply sends everything stored again, whatever the worker
// believes the keyboard holds; Reset brings the keyboard's defaults back
// (the store follows).
DBusMessage* BusCalls::Keyboard(DBusMessage* call, const std::string& member) {
  const PresenceState presence = m_window.GetPresence();
  if (!presence.deviceFound || !presence.modelPresent) {
    return ErrorReply(call, error::kNotConnected, "the keyboard is not connected");
  }
  if (member == "Reset") {
    m_window.QueueTask(DeviceTask::ResetDevice);
    return EmptyReply(call);
  }
  if (member != "Apply") return ErrorReply(call, error::kUnknownMethod, "no method " + member);
  m_window.Worker().Protocol().State().WrittenElsewhere = true;
  m_window.QueueTask(DeviceTask::WriteKeyAssignments);
  LightingModel& lighting = m_window.Service().Lighting();
  lighting.EnsureLightRows(m_window.Features(), m_window.GetDeviceType());
  // The mode first (the keyboard then starts it), then its parameters; a
  // music or screen mode is streamed instead.
  lighting.ResendCurrentMode();
  if (!lighting.MusicLightActive() && !lighting.ScreenLightActive()) m_window.QueueTask(DeviceTask::WriteLighting);
  if (lighting.CurrentCapabilities() & LightCapability::PerKeyColours) m_window.QueueTask(DeviceTask::WriteKeyLights);
  return EmptyReply(call);
}

// SetKeyColours(a{s(yyy)}): the user's own key colours, as the light
// page's picture stores them when a key is painted.  Every name is checked
// before anything is stored; the keys not named keep their colours.
DBusMessage* BusCalls::KeyColours(DBusMessage* call) {
  const KeyboardLayout& layout = m_window.Layout();
  std::vector<KeyColour> given;
  DBusMessageIter args;
  DBusMessageIter dict;
  dbus_message_iter_init(call, &args);
  dbus_message_iter_recurse(&args, &dict);
  for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
    DBusMessageIter entry;
    DBusMessageIter colour;
    const char* name = nullptr;
    dbus_message_iter_recurse(&dict, &entry);
    dbus_message_iter_get_basic(&entry, &name);
    dbus_message_iter_next(&entry);
    dbus_message_iter_recurse(&entry, &colour);
    unsigned char parts[3] = {};
    for (unsigned char& part : parts) {
      dbus_message_iter_get_basic(&colour, &part);
      dbus_message_iter_next(&colour);
    }
    const auto key = ResolveKey(layout, name);
    if (!key) return ErrorReply(call, error::kNoSuchKey, std::string("the keyboard has no key named ") + name);
    // Stored with red in the low byte.
    given.push_back({static_cast<std::uint32_t>(*key),
                     static_cast<std::uint32_t>(parts[0]) | static_cast<std::uint32_t>(parts[1]) << 8 |
                         static_cast<std::uint32_t>(parts[2]) << 16});
  }
  LightingModel& lighting = m_window.Service().Lighting();
  lighting.EnsureLightRows(m_window.Features(), m_window.GetDeviceType());
  if (!(lighting.CurrentCapabilities() & LightCapability::PerKeyColours)) {
    return ErrorReply(call, error::kRefused,
                      "the current light mode has no per-key colours; choose one that has (see Modes)");
  }
  // The stored colours of every key, black where none is stored, with the
  // given ones painted over them.
  std::vector<KeyLight> stored;
  m_window.Store().DbListKeyLights(kUserKeyLightId, stored);
  std::vector<KeyColour> picture;
  for (const auto& layoutKey : layout.Keys()) {
    std::uint32_t rgb = 0;
    for (const KeyLight& row : stored) {
      if (static_cast<std::uint32_t>(row.key_code) == layoutKey.code) rgb = static_cast<std::uint32_t>(row.key_rgb);
    }
    for (const KeyColour& colour : given) {
      if (colour.code == layoutKey.code) rgb = colour.rgb;
    }
    picture.push_back({layoutKey.code, rgb});
  }
  m_window.Service().SetPictureColours(picture);
  if (!lighting.SaveKeyColours()) {
    return ErrorReply(call, error::kStoreRefused, "the settings database could not store the colours; nothing changed");
  }
  m_window.Light().LoadFromStore();
  return EmptyReply(call);
}

// SelectScheme(scheme): one of the keyboard's three colour schemes, chosen
// as in the light page's scheme list, so that the page shows it and the
// window's worker is the one that tells the keyboard.  Nothing is stored:
// the scheme is the keyboard's to show.
DBusMessage* BusCalls::Scheme(DBusMessage* call) {
  dbus_int32_t scheme = -1;
  if (!ReadArgs(call, DBUS_TYPE_INT32, &scheme)) return nullptr;
  return ServiceReply(call, m_window.Service().SelectScheme(scheme, Door::Bus));
}

DBusMessage* BusCalls::Macros(DBusMessage* call, const std::string& member) {
  SettingsStore& store = m_window.Store();
  MacroRules rules(store, MacroNaming{LanguageId.load(), Text(TextId::MacroWord)}, DefaultBlockedWords());
  if (member == "List") {
    IdNames list;
    for (const Macro& macro : rules.LoadMacros()) {
      list.emplace_back(macro.macro_id, platform::ToUtf8(rules.DisplayName(macro)));
    }
    return IdNameReply(call, list);
  }
  if (member == "Import") {
    const char* path = nullptr;
    if (!ReadArgs(call, DBUS_TYPE_STRING, &path)) return nullptr;
    if (const std::string refusal = FileRefusal(path, true); !refusal.empty()) {
      return ErrorReply(call, error::kInvalidArgs, refusal);
    }
    // Named as the macro page names an imported macro.
    const MacroImport result = rules.Import(platform::FromUtf8(path));
    if (!result.imported) {
      const std::wstring text = MacroImportMessage(platform::FromUtf8(path), result, [this](int id) { return Text(id); });
      return ErrorReply(call, ImportErrorName(result.refusal.failure, result.limit), platform::ToUtf8(text));
    }
    m_window.Macros().LoadFromStore();
    DBusMessage* reply = dbus_message_new_method_return(call);
    const dbus_int32_t id = result.macro_id;
    dbus_message_append_args(reply, DBUS_TYPE_INT32, &id, DBUS_TYPE_INVALID);
    return reply;
  }
  if (member == "Add") {
    const char* name = nullptr;
    if (!ReadArgs(call, DBUS_TYPE_STRING, &name)) return nullptr;
    const RuleResult result = rules.AddMacro(platform::FromUtf8(name));
    if (!result.Ok()) return RuleError(call, result, "the new macro");
    m_window.Macros().LoadFromStore();
    return NumberReply(call, result.id);
  }
  dbus_int32_t id = 0;
  const char* path = nullptr;
  dbus_int32_t playback[3] = {};
  bool read = false;
  std::optional<XmlDocument::Existing> existing;
  if (member == "Export" || member == "ExportFile") {
    existing = ReadExportArgs(call, member, id, path);
    read = existing.has_value();
  } else if (member == "Rename") {
    read = ReadArgs(call, DBUS_TYPE_INT32, &id, DBUS_TYPE_STRING, &path);
  } else if (member == "SetPlayback") {
    read = ReadArgs(call, DBUS_TYPE_INT32, &id, DBUS_TYPE_INT32, &playback[0], DBUS_TYPE_INT32, &playback[1],
                    DBUS_TYPE_INT32, &playback[2]);
  } else {
    read = ReadArgs(call, DBUS_TYPE_INT32, &id);
  }
  if (!read) return nullptr;
  Macro macro;
  if (id <= 0 || !store.DbGetMacro(id, macro)) {
    return ErrorReply(call, error::kNoSuchMacro, "macro " + std::to_string(id) + " does not exist");
  }
  if (member == "Get") {
    std::vector<MacroEvent> events;
    store.DbListMacroEvents(id, events);
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter args;
    DBusMessageIter list;
    dbus_message_iter_init_append(reply, &args);
    const std::string name = platform::ToUtf8(rules.DisplayName(macro));
    const char* text = name.c_str();
    const dbus_int32_t times = macro.play_times;
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &text);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &times);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "(iiis)", &list);
    for (const MacroEvent& event : events) {
      const dbus_int32_t numbers[] = {event.type, event.value, event.delay_time};
      const std::string description = platform::ToUtf8(event.desc);
      const char* words = description.c_str();
      DBusMessageIter item;
      dbus_message_iter_open_container(&list, DBUS_TYPE_STRUCT, nullptr, &item);
      for (const dbus_int32_t& number : numbers) dbus_message_iter_append_basic(&item, DBUS_TYPE_INT32, &number);
      dbus_message_iter_append_basic(&item, DBUS_TYPE_STRING, &words);
      dbus_message_iter_close_container(&list, &item);
    }
    dbus_message_iter_close_container(&args, &list);
    return reply;
  }
  if (existing) {
    if (const std::string refusal = FileRefusal(path, false); !refusal.empty()) {
      return ErrorReply(call, error::kInvalidArgs, refusal);
    }
    int saveError = 0;
    const ExportResult result = ExportMacro(store, platform::FromUtf8(path), id, &saveError, *existing);
    if (result != ExportResult::Saved) {
      return ExportFailure(call, path, result, saveError, "the macro's events cannot be read");
    }
    return EmptyReply(call);
  }
  const std::string what = "macro " + std::to_string(id);
  if (member == "Rename" || member == "Copy") {
    // Rename's second argument is the new name.
    const RuleResult result =
        member == "Rename" ? rules.RenameMacro(id, platform::FromUtf8(path)) : rules.CopyMacro(id);
    if (!result.Ok()) return RuleError(call, result, what);
    m_window.Macros().LoadFromStore();
    // The keys that play a renamed macro show its new name.
    m_window.ShowAssignments(m_window.GetCurrentProfile());
    return member == "Copy" ? NumberReply(call, result.id) : EmptyReply(call);
  }
  if (member == "SetPlayback") {
    const ServiceResult result = m_window.Service().SetMacroPlayback(id, playback[0], playback[1], playback[2]);
    if (result.Ok()) m_window.Macros().LoadFromStore();
    return ServiceReply(call, result);
  }
  if (member != "Delete") return ErrorReply(call, error::kUnknownMethod, "no method " + member);
  const RuleResult result = rules.DeleteMacro(id);
  if (!result.Ok()) return RuleError(call, result, "macro " + std::to_string(id));
  m_window.Macros().LoadFromStore();
  m_window.ShowAssignments(m_window.GetCurrentProfile());
  // Keys that played it play nothing now; the keyboard learns it.
  m_window.QueueTask(DeviceTask::WriteKeyAssignments);
  return EmptyReply(call);
}

}  // namespace bus
