#pragma once
// The macro page: the macro list on the left; for the selected macro its
// play options and its event list on the right, with the buttons that
// create, copy, rename and delete macros and record, reorder and delete
// events.  The page runs the macro operations itself (through MacroRules,
// which keeps the rules it shares with kestrelctl) and the recorder
// (MacroRecording), whose keys reach the main window as AppMessage::
// KeyHookEvent and come here through OnRecorderMessage.  While recording, a
// red indicator shows beside the stop button; the stop button, the macro
// filling up, or the main window losing the focus end it (Escape is
// recorded like any key).
//
// UI thread.
#include <memory>
#include <string>
#include <vector>

#include "app/pages/FieldTip.h"
#include "app/pages/Page.h"
#include "app/pages/PageHost.h"
#include "store/RuleResult.h"

class CRecordList;
class DListBox;
class MacroRecording;
class MacroRules;
class RecordedEventSink;

namespace platform {
class KeyNameSource;
}

namespace MacroId {
constexpr unsigned ListBack = 139;
constexpr unsigned ListTitle = 140;
constexpr unsigned List = 141;
constexpr unsigned EventKindTitle = 142;
constexpr unsigned EventKind = 143;
constexpr unsigned KindKey = 144;
constexpr unsigned KindMouse = 145;
constexpr unsigned KindDelay = 146;
constexpr unsigned KeyField = 147;
constexpr unsigned DelayField = 148;
constexpr unsigned MouseChoice = 149;
constexpr unsigned AddEvent = 150;
constexpr unsigned New = 151;
constexpr unsigned Delete = 152;
constexpr unsigned Copy = 153;
constexpr unsigned Import = 154;
constexpr unsigned Export = 155;
constexpr unsigned Rename = 156;
constexpr unsigned PlayTimes = 157;
constexpr unsigned PlayTimesLabel = 158;
constexpr unsigned DelayRecorded = 159;
constexpr unsigned DelayNone = 160;
constexpr unsigned DelayFixed = 161;
constexpr unsigned FixedDelay = 162;
constexpr unsigned FixedDelayUnit = 163;
constexpr unsigned StartRecording = 164;
constexpr unsigned StopRecording = 165;
constexpr unsigned EventBack = 166;
constexpr unsigned EventTitle = 167;
constexpr unsigned EventTime = 168;
constexpr unsigned EventUp = 169;
constexpr unsigned EventDown = 170;
constexpr unsigned EventDelete = 171;
constexpr unsigned HeaderBack = 172;
constexpr unsigned ColumnKey = 173;
constexpr unsigned ColumnKind = 174;
constexpr unsigned ColumnDelay = 175;
constexpr unsigned Events = 176;
constexpr unsigned SaveEvents = 177;
}  // namespace MacroId

class MacroPage final : public Page, public PageHost::MacroList {
 public:
  explicit MacroPage(PageHost& owner);
  ~MacroPage() override;

  void Build(MControl* container) override;
  void Layout(CRect client) override;
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
  bool AcceptsCode(unsigned id, unsigned code) const override;
  void ApplyLanguage() override;
  void LoadFromStore() override { LoadMacroList(); }

  // The macro operations.
  void LoadMacroList() override;
  void ShowMacro(int macroId);
  void NewMacro();
  void DeleteMacro();
  void CopyMacro();
  void PasteMacro();
  void RenameMacroDone(int index);
  // The play times field's number, alone: the delay choice stays as stored.
  void SavePlayTimes();
  // The checked delay radio with the fixed delay, alone: the play times
  // stay as stored.
  void SaveDelayChoice();
  void MoveEventUp();
  void MoveEventDown();
  void DeleteEvent();
  void SaveEvents();
  void EnableMacroEditing(bool enable);
  // The import and export buttons: the file is asked for (the desktop's
  // chooser or the program's own dialog); cancelling changes nothing.
  // Exporting without a selected macro says so instead.
  void ImportMacro();
  void ExportMacro();
  // Macro files: the chosen file is imported (the list is loaded again and
  // shows the new macro) or the selected macro is exported to it.
  bool ImportMacroFile(const std::wstring& path);
  bool ExportMacroFile(const std::wstring& path);

  // The recorder.
  void StartRecording();
  void StopRecording();
  bool IsRecording() const;
  // AppMessage::KeyHookEvent.
  long OnRecorderMessage(uintptr_t wParam, intptr_t lParam);
  // The main window lost the focus or was hidden: recording ends.
  void OnWindowDeactivated();
  // AppMessage::MacroMenuCommand: the list's context menu (item 610, paste).
  long OnMenuCommand(unsigned item);

  // The question a delete of `macroId` asks first, naming the keys that
  // play it profile by profile; empty when no key plays it.
  std::wstring DeleteQuestion(int macroId);

  // What the page shows (for the controller and tests).
  int SelectedMacroId() const;
  int CopySource() const { return m_copySource; }
  DListBox* MacroList() const;
  CRecordList* EventList() const;
  // The tip shown last to say why a typed number or delay became another;
  // empty while none shows.
  const std::wstring& DelayTip() const { return m_fieldTip.Text(); }
  // The macro rules in the current language (the profile import names the
  // macros it adds with them).
  MacroRules Rules() const override;

 private:
  void ShowMessage(int textId, int titleId);
  void ShowRule(const RuleResult& result);
  void ShowKindControls(unsigned kind);
  void SetRecordingLook(bool recording);
  int CheckedDelayType() const;
  // Checks the radio of `delayType`, also while the radios are disabled.
  void ShowDelayChoice(int delayType);
  // The event list's delay column shows the delays the shown macro plays
  // by its stored delay choice; a delay is edited in place only while the
  // recorded delays play.
  void ShowPlayedDelays();
  // A typed delay the keyboard cannot carry became `carried`: a tip under
  // `where` (client coordinates) says so until the next press.
  void ShowDelayTip(CRect where, int typed, int carried);
  // The play count and the fixed delay keep to their ranges as they are
  // typed; a number changed for it is said in a tip with the range.
  void KeepInRange(unsigned id, bool ended);
  int NumberIn(unsigned id, int fallback) const;
  MControl* Control(unsigned id) const;
  void OnListRightRelease();
  // A macro that keys play is deleted only after the user agreed to a
  // question that names those keys; true for a macro no key plays.
  bool ConfirmDelete(int macroId);
  // Queues the current profile's key map (with its macros) when one of its
  // keys plays `macroId`: an edited macro reaches the keyboard at once.
  void SendIfOnKey(int macroId);
  // The key field's text, also while its editor is open.
  void SetKeyFieldText(const std::wstring& text);
  // The recorder, made on first use (it needs the window and a key-name
  // source); null when neither can be had.
  MacroRecording* Recording();

  std::vector<MControl*> m_controls;  // by id - ListBack; null when not made
  MControl* m_indicator = nullptr;    // shown while recording
  MControl* m_keyLabel = nullptr;     // beside the key field
  int m_copySource = 0;
  int m_shownMacroId = 0;  // the macro whose play options the fields show
  FieldTip m_fieldTip;
  std::unique_ptr<platform::KeyNameSource> m_names;
  std::unique_ptr<MacroRecording> m_recording;
  std::unique_ptr<RecordedEventSink> m_sink;
};
