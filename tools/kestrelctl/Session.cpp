#include "Session.h"

#include <cstdio>
#include <filesystem>

#include "Arguments.h"
#include "DeliveryTexts.h"
#include "Output.h"
#include "ProgramBus.h"
#include "app/AppContext.h"
#include "app/Language.h"
#include "app/Registry.h"
#include "app/StartupChoices.h"
#include "app/service/StoreRefusal.h"
#include "device/DeviceTask.h"
#include "model/DeviceDescription.h"
#include "model/LightRows.h"
#include "model/NameRules.h"
#include "platform/TextConvert.h"
#include "platform/UiLanguage.h"
#include "store/ImportReport.h"

namespace {

constexpr int kProfileWordText = 65;
constexpr int kMacroWordText = 331;
// The program's worker rests this long after each write task, so that
// successive writes do not crowd the keyboard.
constexpr int kPauseAfterWrite = 100;

}  // namespace

Session::Session() = default;

Session::~Session() {
  m_presence.reset();
  m_link.CloseAll();
  m_store.Close();
}

bool Session::Open(int language, bool withStore) {
  std::wstring folder = ModuleFolder();
  if (!folder.empty() && folder.back() != L'/') folder += L'/';
  m_languageFolder = folder + L"language/";

  // The same names as the program's start-up, so that both use one
  // database: the software name picks the user data folder.
  const std::wstring software = ReadSoftwareName(folder);
  if (!software.empty()) SetDeviceName(software);

  if (language != 0) {
    if (!std::filesystem::exists(Utf8(m_languageFolder + std::to_wstring(language) + L".lan"))) {
      PrintMessage("no language file " + std::to_string(language) + ".lan in " + Utf8(m_languageFolder));
      return false;
    }
    LanguageId = language;
  } else {
    // The program's language without the first-run step that stores one.
    LanguageId = ChooseLanguage(m_languageFolder).inUse;
  }

  // Requests to the running program need its name only: they must reach it
  // even when the store cannot be opened (held by another program, damaged),
  // which is when a user may most want to end it.
  if (!withStore) return true;

  m_configuration = ReadConfiguration(folder);
  if (m_configuration.keyboards.empty()) {
    PrintMessage("config.xml in " + Utf8(folder) + " is missing or lists no keyboard");
    return false;
  }
  const DeviceInfo& keyboard = m_configuration.keyboards.front();
  m_deviceType = keyboard.device_type;
  m_keyboardName = keyboard.name;
  if (!LoadDeviceDescription(folder, m_deviceType, m_configuration.keyboards, m_features, m_layout).loaded) {
    PrintMessage("the keyboard's description layouts/" + Utf8(keyboard.layout_name) + ".xml cannot be read");
    return false;
  }

  // A folder that cannot be written still lets the stored settings be
  // read: the store opens the file read-only then, and a change is refused
  // with that reason.
  PrepareDatabaseFolder(DatabaseFolder());
  if (!m_store.Open(UserDataFolder(), m_keyboardName)) {
    if (StoreDiskFull(m_store)) {
      PrintMessage(Text(ServiceText::DiskFull));
      return false;
    }
    const std::string reason = m_store.Condition().reason;
    PrintMessage("the settings database in " + Utf8(DatabaseFolder()) + " cannot be opened" +
                 (reason.empty() ? std::string() : ": " + reason));
    return false;
  }
  m_profiles = std::make_unique<ProfileRules>(
      m_store, ProfileNaming{LanguageId.load(), Text(kProfileWordText)}, DefaultBlockedWords());
  m_macros = std::make_unique<MacroRules>(m_store, MacroNaming{LanguageId.load(), Text(kMacroWordText)},
                                          DefaultBlockedWords());
  m_keys = std::make_unique<KeyAssignmentRules>(m_store);
  ServiceTexts texts;
  texts.shown = [this](int id) { return Text(id); };
  texts.english = [this](int id) {
    return ReadLanguageString(m_languageFolder, kFallbackLanguage, kLanguageSection, id);
  };
  m_service = std::make_unique<KeyboardService>(m_store, m_features, m_layout, std::move(texts));
  m_service->AttachWriter(this);
  // First use, or what a first use that was cut short left out, whatever
  // the command: the default profiles and their settings, and the light rows.
  m_profiles->LoadProfiles();
  Lighting();

  m_presence = std::make_unique<DevicePresence>(m_link, static_cast<TaskSink&>(*this),
                                                static_cast<DeviceIndicator&>(*this), m_deviceType);
  for (const DeviceInfo& connection : m_configuration.connections) {
    const auto vid = static_cast<uint32_t>(connection.vid);
    const auto pid = static_cast<uint32_t>(connection.pid);
    m_link.AddDeviceEntry(vid, pid, connection.name, connection.device_type, connection.mode,
                          connection.interface_pattern);
    m_presence->AddConnectionEntry(
        DeviceEntry{vid, pid, connection.name, connection.device_type, connection.mode, connection.interface_pattern});
  }
  return true;
}

std::wstring Session::Text(int id) const {
  return ReadLanguageString(m_languageFolder, LanguageId, kLanguageSection, id);
}

LightingModel& Session::Lighting() { return m_service->Lighting(); }

ProgramBus* Session::Program() {
  if (!m_programAsked) {
    m_programAsked = true;
    auto program = std::make_unique<ProgramBus>();
    if (program->Reach()) m_program = std::move(program);
  }
  return m_program.get();
}

int Session::ProfileOf(const std::string& word) {
  Profiles().LoadProfiles();
  if (word.empty()) return m_store.DbGetCurrentProfile();
  const auto id = ParseNumber(word);
  std::wstring name;
  if (!id || *id <= 0 || !m_store.DbGetProfileName(*id, name)) return 0;
  return *id;
}

const PresenceState& Session::Detect() {
  if (!m_detected) {
    m_detected = true;
    m_presence->DetectKeyboard();
    m_presence->DetectionFollowUp();
    m_state = m_presence->GetState();
  }
  return m_state;
}

bool Session::Connected() { return Detect().status == DeviceStatus::Present; }

bool Session::ConnectionIs(size_t connection) {
  Detect();
  return connection < m_presence->GetConnectionCount() && m_presence->IsConnected(connection);
}

ExitCode Session::Report(const RuleResult& result, const std::string& fallback) {
  switch (result.outcome) {
    case RuleOutcome::Done:
      return ExitCode::Done;
    case RuleOutcome::NotFound:
      PrintMessage(fallback + ": not found");
      return ExitCode::NotFound;
    case RuleOutcome::Failed:
      PrintMessage(fallback + ": the settings database could not store the change; nothing changed");
      return ExitCode::BadUsage;
    case RuleOutcome::Refused:
      break;
  }
  const std::wstring text = RefusalText(result, [this](int id) { return Text(id); });
  if (text.empty()) {
    PrintMessage(fallback + ": refused");
  } else {
    PrintMessage(text);
  }
  return ExitCode::Refused;
}

ExitCode Session::Report(const ServiceResult& result) {
  if (result.Ok()) return ExitCode::Done;
  PrintMessage(Utf8(result.text));
  switch (result.outcome) {
    case ServiceOutcome::NotFound:
      return ExitCode::NotFound;
    case ServiceOutcome::Refused:
    case ServiceOutcome::LimitReached:
      return ExitCode::Refused;
    case ServiceOutcome::NotConnected:
      return ExitCode::NoKeyboard;
    case ServiceOutcome::InvalidArgument:
      MarkUsageError();
      return ExitCode::BadUsage;
    default:
      return ExitCode::BadUsage;
  }
}

ProtocolInputs Session::Inputs() {
  ProtocolInputs inputs;
  const int profile = m_store.DbGetCurrentProfile();
  inputs.profile = profile > 0 ? profile : 1;
  inputs.fnLayer = 0;
  inputs.currentKey = m_currentKey;
  inputs.lightMode = Lighting().CurrentMode();
  inputs.deviceType = m_deviceType;
  inputs.connectionMode = m_state.connectionMode < 0 ? 0 : m_state.connectionMode;
  return inputs;
}

void Session::QueueTask(const DeviceRequest& request) {
  // Detection asks for the pages to be loaded; the tool reads the store
  // when it needs it.
  if (request.task == DeviceTask::LoadDeviceData) return;
  m_tasks.push_back(request);
}

void Session::NoteSingleKeyEdit(int keyCode) {
  m_currentKey = keyCode;
  m_protocol.State().SingleKeyPending = true;
}

WriteResult Session::RunTask(const DeviceRequest& request) {
  const ProtocolInputs inputs = Inputs();
  WriteResult result;
  switch (request.task) {
    case DeviceTask::WriteKeyAssignments:
      result = m_protocol.WriteKeyAssignments(inputs, m_layout);
      break;
    case DeviceTask::WriteLighting:
      result = m_protocol.WriteLighting(inputs, m_layout);
      break;
    case DeviceTask::WriteKeyLights:
      result = m_protocol.WriteKeyLights(inputs, m_layout);
      break;
    case DeviceTask::ResetDevice:
      result = m_protocol.ResetDevice(inputs, m_layout, [] {});
      break;
    case DeviceTask::SelectColourScheme:
      // One short report: no write follows that it must keep apart from.
      return m_protocol.SelectColourScheme(inputs, m_layout, request.colourScheme);
    default:
      return result;
  }
  m_pacer.Pause(kPauseAfterWrite);
  return result;
}

void Session::Flush() {
  while (!m_tasks.empty()) {
    const DeviceRequest request = m_tasks.front();
    m_tasks.pop_front();
    m_protocol.TakeRequest(request);
    // A stream start only changes what the protocol remembers.
    if (request.task == DeviceTask::StartLightStream) continue;
    if (Connected()) {
      NoteSent(RunTask(request));
    } else {
      ++m_heldTasks;
    }
  }
}

void Session::NoteSent(const WriteResult& result) {
  m_delivered += result;
  if (result.Sent()) {
    ++m_sentTasks;
  } else {
    ++m_failedTasks;
  }
}

ExitCode Session::ReportDelivery() {
  Flush();
  ExitCode code = ExitCode::Done;
  if (m_byProgram && m_delivery == Delivery::None) {
    const ProgramDelivery& said = m_programDelivery;
    if (said.outcome == "none") {
      // The change had nothing for the keyboard (a name, a macro not on a
      // key): nothing was sent, and the result says so, as without a window.
      Say(m_sendOnly ? DeliveryText::NothingToSend : DeliveryText::StoredByProgram);
    } else if (said.outcome == "not-taken") {
      Say(m_sendOnly ? DeliveryText::NotTakenSendOnly : DeliveryText::NotTaken,
          {std::to_wstring(said.failed), std::to_wstring(said.transfers)});
      Say(DeliveryText::ProgramTriesAgain);
      code = ExitCode::NoKeyboard;
      m_delivery = Delivery::NotTaken;
    } else if (said.outcome == "macros-too-long") {
      Say(DeliveryText::MacrosTooLong, {std::to_wstring(said.failed)});
      code = ExitCode::NoKeyboard;
      m_delivery = Delivery::NotTaken;
    } else if (said.programEnded) {
      Say(m_sendOnly ? DeliveryText::ProgramEndedSendOnly : DeliveryText::ProgramEnded);
      Say(DeliveryText::ApplySendsAgain);
      code = ExitCode::NoKeyboard;
      m_delivery = Delivery::NotTaken;
    } else if (said.outcome == "unfinished" || said.outcome.empty()) {
      // The window's worker did not get through the writes in time (a
      // keyboard that stopped answering holds it), or the window did not
      // answer at all: nothing says the keyboard has the change.
      if (said.outcome.empty()) {
        Say(m_sendOnly ? DeliveryText::ProgramSilentSendOnly : DeliveryText::ProgramSilent);
      } else {
        Say(m_sendOnly ? DeliveryText::NoAnswerInTimeSendOnly : DeliveryText::NoAnswerInTime);
      }
      Say(DeliveryText::ProgramGoesOn);
      code = ExitCode::NoKeyboard;
      m_delivery = Delivery::NotTaken;
    } else if (!said.accessible && said.outcome != "sent") {
      Say(DeliveryText::StoredNotAccessible);
      SayHowToFixAccess();
      Say(DeliveryText::ProgramSendsOnceOpen);
      m_delivery = Delivery::NotAccessible;
    } else if (said.outcome == "not-connected" || (said.outcome != "sent" && !said.connected)) {
      Say(DeliveryText::StoredNotConnected);
      Say(DeliveryText::ProgramSendsOnceConnected);
      m_delivery = Delivery::NotConnected;
    } else if (m_sendOnly) {
      Say(said.outcome == "sent" ? DeliveryText::SentByProgram : DeliveryText::ProgramSends);
      m_delivery = Delivery::Sent;
    } else {
      Say(DeliveryText::StoredProgramSends);
      m_delivery = Delivery::Sent;
    }
  } else if (m_failedTasks > 0 && m_delivered.failed == 0) {
    // Only macros the keyboard cannot take were left out; sending again
    // would not help.
    Say(DeliveryText::MacrosTooLong, {std::to_wstring(m_delivered.refused)});
    code = ExitCode::NoKeyboard;
    m_delivery = Delivery::NotTaken;
  } else if (m_failedTasks > 0) {
    Say(m_sendOnly ? DeliveryText::NotTakenSendOnly : DeliveryText::NotTaken,
        {std::to_wstring(m_delivered.failed), std::to_wstring(m_delivered.transfers)});
    Say(DeliveryText::ApplySendsAgain);
    code = ExitCode::NoKeyboard;
    m_delivery = Delivery::NotTaken;
  } else if (m_heldTasks > 0) {
    if (m_state.status == DeviceStatus::PresentNotAccessible) {
      Say(DeliveryText::StoredNotAccessible);
      SayHowToFixAccess();
      m_delivery = Delivery::NotAccessible;
    } else {
      Say(DeliveryText::StoredNotConnected);
      m_delivery = Delivery::NotConnected;
    }
    Say(DeliveryText::ApplySendsOnceConnected);
  } else if (m_sentTasks > 0) {
    Say(m_sendOnly ? DeliveryText::Sent : DeliveryText::StoredAndSent);
    m_delivery = Delivery::Sent;
  }
  m_heldTasks = 0;
  m_sentTasks = 0;
  m_failedTasks = 0;
  m_delivered = {};
  return code;
}

bool Session::RequireKeyboard() {
  const PresenceState& state = Detect();
  if (state.status == DeviceStatus::Present) return true;
  m_delivery = state.status == DeviceStatus::PresentNotAccessible ? Delivery::NotAccessible : Delivery::NotConnected;
  if (state.status == DeviceStatus::PresentNotAccessible) {
    Say(DeliveryText::NotAccessible);
    SayHowToFixAccess();
  } else {
    Say(DeliveryText::NotConnected);
  }
  return false;
}

ExitCode Session::NotFound(int missingText, const std::string& word) const {
  Say(missingText, {Wide(word)});
  return ExitCode::NotFound;
}

// One line about the delivery, in the language in force.
void Session::Say(int textId, const std::vector<std::wstring>& values) const {
  PrintMessage(FillPlaceholders(Text(textId), values));
}

void Session::SayHowToFixAccess() {
  for (const auto& blocked : m_state.inaccessible) {
    PrintMessage("  no permission to open " + blocked.path + " (" + Utf8(blocked.interfaceId) + ")");
  }
  PrintMessage(
      "install the udev rule that opens the keyboard to the user at the seat: run 'sudo make install-udev' "
      "in the source folder (see README, \"Access to the keyboard\"), then unplug and plug in the keyboard");
}
