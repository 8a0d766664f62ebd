#pragma once
// Everything one kestrelctl run works with: config.xml, the keyboard's
// description and layout, the settings database the program uses, the
// language's texts and, when a command needs it, the keyboard itself.
//
// Changes go through the keyboard core (app/service), as the window's do;
// the session is the core's writer: queued tasks are kept until the
// command flushes them, then run at once when the keyboard is connected
// (the program's worker does the same a moment later) or noted as stored
// but not sent.  A task counts as sent only when every transfer of it went
// through.  Single-threaded: the tool's main thread.
#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <nlohmann/json.hpp>
#include <vector>

#include "ExitCode.h"
#include "app/service/DeviceQueue.h"
#include "app/service/KeyboardService.h"
#include "device/DeviceIndicator.h"
#include "device/DeviceLink.h"
#include "device/DeviceLinkTransport.h"
#include "device/DeviceTask.h"
#include "device/DevicePresence.h"
#include "device/ProtocolPacer.h"
#include "device/ReportProtocol.h"
#include "device/TaskSink.h"
#include "lighting/LightingModel.h"
#include "macros/MacroRules.h"
#include "model/Configuration.h"
#include "model/DeviceInfo.h"
#include "model/KeyboardLayout.h"
#include "store/KeyAssignmentRules.h"
#include "store/ProfileRules.h"
#include "store/RuleResult.h"
#include "store/SettingsStore.h"
#include "store/StoreProtocolSource.h"

class ProgramBus;

// What became of the writes of one run.
enum class Delivery {
  None,           // nothing to send: nothing changed, or not what the keyboard holds
  Sent,           // every write went through
  NotConnected,   // the keyboard is absent
  NotAccessible,  // present, but this user may not open it
  NotTaken,       // the keyboard was there but did not take every report
};

class Session final : public DeviceQueue, private TaskSink, private DeviceIndicator {
 public:
  Session();
  ~Session() override;

  // Reads config.xml and the keyboard's description and opens the
  // database.  `language` 0 takes the program's stored language.  False
  // after saying why on stderr.  Without `withStore` only the names and the
  // language are settled (for requests to the running program).
  bool Open(int language, bool withStore = true);

  SettingsStore& Store() { return m_store; }
  const Configuration& Config() const { return m_configuration; }
  const DeviceFeatures& Features() const { return m_features; }
  const KeyboardLayout& Layout() const { return m_layout; }
  const std::wstring& KeyboardName() const { return m_keyboardName; }

  std::wstring Text(int id) const;
  // Says in the language in force that the thing `word` names does not
  // exist (MissingTexts.h); exit code 2.
  ExitCode NotFound(int missingText, const std::string& word = {}) const;
  ProfileRules& Profiles() { return *m_profiles; }
  MacroRules& Macros() { return *m_macros; }
  KeyAssignmentRules& Keys() { return *m_keys; }
  LightingModel& Lighting();
  // The keyboard core over this run's store, description and queue.
  KeyboardService& Service() { return *m_service; }

  // The profile `word` names (an id); 0 when there is none.  Empty: current.
  int ProfileOf(const std::string& word);

  // Runs detection once per run.
  const PresenceState& Detect();
  bool Connected();
  bool ConnectionIs(size_t connection);

  // Writes a rule's refusal in the language's words; the exit code for it.
  ExitCode Report(const RuleResult& result, const std::string& fallback);
  // Writes the core's refusal as it gave it; the exit code for it.
  static ExitCode Report(const ServiceResult& result);

  // Runs or notes the queued tasks.
  void Flush();
  // Flush, then one line on stderr: sent to the keyboard, or stored and
  // waiting for `kestrelctl apply`.  Nothing when nothing was queued.
  // NoKeyboard when the keyboard was there but did not take every
  // transfer, Done otherwise.
  ExitCode ReportDelivery();
  // One key's assignment was changed: the feature and signature protocols
  // then send that key alone with the next WriteKeyAssignments.
  void NoteSingleKeyEdit(int keyCode);
  // For apply and reset, which send what is stored and store nothing new:
  // the delivery line then says only that it was sent.
  void MarkSendOnly() { m_sendOnly = true; }
  bool SendOnly() const { return m_sendOnly; }
  // The running Kestrel when a window owns its name on the session bus:
  // it is then the one writer of the store and the keyboard, and every
  // change it offers a method for goes to it.  Null when none runs (the
  // tool writes the store itself).  Asked once a run.
  ProgramBus* Program();
  // What the running program made of the changes it took over the bus:
  // the worker's word for its writes ("sent", "not-connected",
  // "not-taken", "none", or "" when it did not say in time) and whether
  // it has the keyboard now.
  struct ProgramDelivery {
    std::string outcome;
    int failed = 0;
    int transfers = 0;
    bool connected = false;
    // False when the keyboard is there but its device cannot be opened.
    bool accessible = true;
    // The program left the bus before it said what became of the change.
    bool programEnded = false;
  };
  void NoteChangedByProgram(const ProgramDelivery& delivery) {
    m_byProgram = true;
    m_programDelivery = delivery;
  }
  bool ChangedByProgram() const { return m_byProgram; }
  // A write the command made itself instead of queueing a task; reported
  // with the queued ones.
  void NoteSent(const WriteResult& result);
  // Set by ReportDelivery (and by a RequireKeyboard that failed).
  Delivery LastDelivery() const { return m_delivery; }
  // What the command made or changed (ids, names), for the --json result.
  nlohmann::json& Details() { return m_details; }
  const nlohmann::json& Details() const { return m_details; }
  // For commands that cannot work without the keyboard: the reason on
  // stderr and false when it is absent or not accessible.
  bool RequireKeyboard();
  ProtocolInputs Inputs();
  ReportProtocol& Protocol() { return m_protocol; }

  // DeviceQueue
  void QueueTask(const DeviceRequest& request) override;
  bool IsTaskWaiting(DeviceTask task) const override {
    return std::any_of(m_tasks.begin(), m_tasks.end(),
                       [task](const DeviceRequest& queued) { return queued.task == task; });
  }
  PresenceState Presence() override { return Detect(); }
  int DeviceType() const override { return m_deviceType; }
  // The tool's writes read the current mode from the store.
  void NameLightMode(int) override {}
  void MarkKeyChanged(int keyCode) override { NoteSingleKeyEdit(keyCode); }
  std::vector<KeyColour> PictureColours() const { return m_service->PictureColours(); }
  void SetPictureColours(const std::vector<KeyColour>& colours) { m_service->SetPictureColours(colours); }

 private:
  // DeviceIndicator: nothing to draw.
  void ResetAllState() override {}
  void SetDeviceState(int, int) override {}
  WriteResult RunTask(const DeviceRequest& request);
  void SayHowToFixAccess();
  // Prints the language's text `textId` with its "%s" filled by `values`.
  void Say(int textId, const std::vector<std::wstring>& values = {}) const;

  Configuration m_configuration;
  DeviceFeatures m_features;
  KeyboardLayout m_layout;
  int m_deviceType = 0;
  std::wstring m_keyboardName;
  std::wstring m_languageFolder;

  SettingsStore m_store;
  std::unique_ptr<ProfileRules> m_profiles;
  std::unique_ptr<MacroRules> m_macros;
  std::unique_ptr<KeyAssignmentRules> m_keys;
  std::unique_ptr<KeyboardService> m_service;

  DeviceLink m_link;
  DeviceLinkTransport m_transport{m_link};
  SleepingPacer m_pacer;
  StoreProtocolSource m_source{m_store};
  ReportProtocol m_protocol{m_source, m_transport, m_pacer};
  std::unique_ptr<DevicePresence> m_presence;
  PresenceState m_state;
  bool m_detected = false;

  std::deque<DeviceRequest> m_tasks;
  int m_sentTasks = 0;
  bool m_sendOnly = false;
  bool m_byProgram = false;
  ProgramDelivery m_programDelivery;
  std::unique_ptr<ProgramBus> m_program;
  bool m_programAsked = false;
  int m_heldTasks = 0;
  int m_failedTasks = 0;
  WriteResult m_delivered;
  Delivery m_delivery = Delivery::None;
  nlohmann::json m_details = nlohmann::json::object();
  int m_currentKey = 0;
};
