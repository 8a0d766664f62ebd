#include "app/pages/MacroPage.h"

#include <algorithm>
#include <cwchar>
#include <optional>

#include "app/AppContext.h"
#include "app/AppMessages.h"
#include "app/CUIMessageBox.h"
#include "app/ControlAccess.h"
#include "app/FileChooser.h"
#include "app/pages/PageHost.h"
#include "model/AssignmentType.h"
#include "toolkit/core/MDialog.h"
#include "app/MacroRecording.h"
#include "app/pages/BackgroundImport.h"
#include "app/pages/NumberRange.h"
#include "app/TextIds.h"
#include "device/DeviceTask.h"
#include "model/MacroDelays.h"
#include "macros/MacroRules.h"
#include "model/KeyCodes.h"
#include "model/NameRules.h"
#include "platform/KeyNameSource.h"
#include "platform/UiLoop.h"
#include "store/ImportReport.h"
#include "store/MacroFile.h"
#include "store/NameRefusal.h"
#include "toolkit/controls/CRadioButton.h"
#include "toolkit/controls/CRecordList.h"
#include "toolkit/controls/DListBox.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/controls/MEdit.h"
#include "toolkit/controls/MenuWnd.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MControl.h"
#include "toolkit/core/PaintManager.h"

namespace {

constexpr unsigned kPasteItem = 610;
constexpr int kPasteText = 32;
constexpr int kRecordingText = 338;
constexpr int kKeyDownText = 339;
constexpr int kKeyUpText = 340;
constexpr int kKeyFieldLabelText = 304;
constexpr int kImportTitle = 542;
constexpr int kExportTitle = 541;
// The files the import and export questions show, the same words both ways.
constexpr int kMacroFilesText = 626;
constexpr int kNoMacroToExportText = 540;
constexpr int kDefaultFixedDelay = 10;
constexpr int kDeleteUsedQuestion = 341;
constexpr int kDeleteUsedTitle = 342;
constexpr int kAnswerYes = 1;
// The balloon's owner while it carries the page's delay tip.
constexpr int kDelayTipOwner = MacroId::Events;
constexpr ARGB kRecordingColour = 0xFFFF4040;

struct ControlSpec {
  unsigned id;
  const wchar_t* className;
  int text;            // language text id; 0 none
  const wchar_t* image;
  int states;
  bool placed;         // false: the layout gives it no place, it stays hidden
};

// In creation order.
constexpr ControlSpec kControls[] = {
    {MacroId::ListBack, L"CArea", 0, nullptr, 0, true},
    {MacroId::ListTitle, L"MText", 300, nullptr, 0, true},
    {MacroId::List, L"DListBox", 0, nullptr, 0, true},
    {MacroId::EventKindTitle, L"MText", 301, nullptr, 0, false},
    {MacroId::EventKind, L"MComboBox", 0, L"img_combobox.png", 4, false},
    {MacroId::KindKey, L"CRadioButton", 304, L"btn_radiobox.png", 8, false},
    {MacroId::KindMouse, L"CRadioButton", 305, L"btn_radiobox.png", 8, false},
    {MacroId::KindDelay, L"CRadioButton", 306, L"btn_radiobox.png", 8, false},
    {MacroId::KeyField, L"MEdit", 0, L"img_edit.png", 4, true},
    {MacroId::MouseChoice, L"MComboBox", 0, L"img_combobox.png", 4, false},
    {MacroId::DelayField, L"MEdit", 0, L"img_edit.png", 4, false},
    {MacroId::AddEvent, L"MButton", 310, L"btn_apply.png", 4, false},
    {MacroId::New, L"MButton", 311, L"btn_apply.png", 4, true},
    {MacroId::Delete, L"MButton", 312, L"btn_apply.png", 4, true},
    {MacroId::Copy, L"MButton", 31, L"btn_apply.png", 4, true},
    {MacroId::Import, L"MButton", 26, L"btn_apply.png", 4, true},
    {MacroId::Export, L"MButton", 27, L"btn_apply.png", 4, true},
    {MacroId::Rename, L"MButton", 33, L"btn_apply.png", 4, true},
    {MacroId::PlayTimesLabel, L"MText", 316, nullptr, 0, true},
    {MacroId::PlayTimes, L"MEdit", 0, L"img_edit.png", 4, true},
    {MacroId::DelayRecorded, L"CRadioButton", 317, L"btn_radiobox.png", 8, true},
    {MacroId::DelayNone, L"CRadioButton", 318, L"btn_radiobox.png", 8, true},
    {MacroId::DelayFixed, L"CRadioButton", 319, L"btn_radiobox.png", 8, true},
    {MacroId::FixedDelay, L"MEdit", 0, L"img_edit.png", 4, true},
    {MacroId::FixedDelayUnit, L"MText", 320, nullptr, 0, true},
    {MacroId::StartRecording, L"MButton", 321, L"btn_apply.png", 4, true},
    {MacroId::StopRecording, L"MButton", 322, L"btn_apply.png", 4, true},
    {MacroId::EventBack, L"CArea", 0, nullptr, 0, true},
    {MacroId::HeaderBack, L"CArea", 0, nullptr, 0, true},
    {MacroId::EventTitle, L"MText", 323, nullptr, 0, true},
    {MacroId::EventTime, L"CImageButton", 0, L"btn_record_time.png", 4, false},
    {MacroId::EventUp, L"CImageButton", 0, L"btn_record_up.png", 4, true},
    {MacroId::EventDown, L"CImageButton", 0, L"btn_record_down.png", 4, true},
    {MacroId::EventDelete, L"CImageButton", 0, L"btn_record_del.png", 4, true},
    {MacroId::ColumnKey, L"MText", 335, nullptr, 0, true},
    {MacroId::ColumnKind, L"MText", 336, nullptr, 0, true},
    {MacroId::ColumnDelay, L"MText", 337, nullptr, 0, true},
    {MacroId::Events, L"CRecordList", 0, nullptr, 0, true},
    {MacroId::SaveEvents, L"MButton", 329, L"btn_apply.png", 4, false},
};

// The tooltips of the event buttons.
struct Tip {
  unsigned id;
  int text;
};
constexpr Tip kTips[] = {{MacroId::EventTime, 325},
                         {MacroId::EventUp, 326},
                         {MacroId::EventDown, 327},
                         {MacroId::EventDelete, 312}};

// What editing a macro enables; the new-macro and import buttons, the list
// and the fixed-delay field are not touched.
constexpr unsigned kEditingControls[] = {143, 144, 145, 146, 147, 148, 149, 150, 152, 153, 155, 156, 157,
                                         159, 160, 161, 164, 165, 168, 169, 170, 171, 176, 177};

// What recording disables: every control of the page but the labels, the
// two record buttons and the fixed-delay field.
constexpr unsigned kRecordingLocked[] = {141, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153,
                                         154, 155, 156, 157, 159, 160, 161, 168, 169, 170, 171, 176, 177};

// The event list as the recorder fills it.
class RecordListSink : public RecordedEventSink {
 public:
  explicit RecordListSink(MacroPage& page) : m_page(page) {}
  void SetLastEventDelay(int delayMs) override {
    if (CRecordList* list = m_page.EventList()) list->UpdateDelayTime(delayMs);
  }
  void AppendEvent(const std::wstring& name, int type, int virtualKey, int delayMs) override {
    if (CRecordList* list = m_page.EventList()) {
      list->AddString(name, type, virtualKey, delayMs);
      list->UpdateControl(1);
    }
  }

 private:
  MacroPage& m_page;
};

}  // namespace

MacroPage::MacroPage(PageHost& owner)
    : Page(owner, PageRange::Macro), m_fieldTip(owner, kDelayTipOwner),
      m_sink(std::make_unique<RecordListSink>(*this)) {}

MacroPage::~MacroPage() = default;

MControl* MacroPage::Control(unsigned id) const {
  if (id < MacroId::ListBack || id - MacroId::ListBack >= m_controls.size()) return nullptr;
  return m_controls[id - MacroId::ListBack];
}

DListBox* MacroPage::MacroList() const { return dynamic_cast<DListBox*>(Control(MacroId::List)); }
CRecordList* MacroPage::EventList() const { return dynamic_cast<CRecordList*>(Control(MacroId::Events)); }

void MacroPage::Build(MControl* container) {
  m_container = container;
  m_controls.assign(MacroId::SaveEvents - MacroId::ListBack + 1, nullptr);
  for (const ControlSpec& spec : kControls) {
    const std::wstring title = spec.text ? Text(spec.text) : std::wstring();
    const bool visible = spec.placed && spec.id != MacroId::StopRecording;
    MControl* control = ui::CreateIn(container, spec.className, spec.id, CRect(), title.c_str(), visible ? 1 : 0, 1);
    m_controls[spec.id - MacroId::ListBack] = control;
    if (spec.image) ui::SetImage(control, spec.image, spec.states);
  }
  m_indicator = ui::CreateIn(container, L"MText", 0, CRect(), Text(kRecordingText).c_str(), 0, 1);
  ui::SetTextColour(m_indicator, kRecordingColour);
  m_keyLabel = ui::CreateIn(container, L"MText", 0, CRect(), Text(kKeyFieldLabelText).c_str(), 1, 1);
  ui::SetAlign(m_keyLabel, 0, 4);
  ui::SetAlign(Control(MacroId::ListTitle), 0, 4);
  // The column titles stand over the columns' centred contents.
  for (unsigned id : {MacroId::ColumnKey, MacroId::ColumnKind, MacroId::ColumnDelay}) ui::SetAlign(Control(id), 1, 4);
  // The key field shows the name of the key pressed while it is open; what
  // the key would type is put back (the edit reports every change).
  if (auto* edit = dynamic_cast<MEdit*>(Control(MacroId::KeyField))) edit->EnableCharMessage(1);
  if (DListBox* list = MacroList()) {
    list->SetEditImage(L"img_edit.png", 4);
    list->SetImage(L"icon/icon_circle.png", 2);
    list->EnableShowEdit(1);
  }
  for (unsigned id : {MacroId::KindKey, MacroId::KindMouse, MacroId::KindDelay}) {
    if (auto* radio = dynamic_cast<CRadioButton*>(Control(id))) radio->SetGroupName(L"MACRO_EVENT");
  }
  for (unsigned id : {MacroId::DelayRecorded, MacroId::DelayNone, MacroId::DelayFixed}) {
    if (auto* radio = dynamic_cast<CRadioButton*>(Control(id))) radio->SetGroupName(L"DELAY_TIME");
  }
  // Both boxes report each change, so that a number past the range is
  // kept in it while the user types.
  if (auto* edit = dynamic_cast<MEdit*>(Control(MacroId::PlayTimes))) {
    edit->SetNumberOnly(1);
    edit->SetLimitText(3);
    edit->EnableCharMessage(1);
  }
  if (auto* edit = dynamic_cast<MEdit*>(Control(MacroId::FixedDelay))) {
    edit->SetNumberOnly(1);
    edit->SetLimitText(5);
    edit->EnableCharMessage(1);
  }
  ApplyLanguage();
  ShowMacro(0);
  EnableMacroEditing(false);
}

void MacroPage::ApplyLanguage() {
  for (const ControlSpec& spec : kControls) {
    if (spec.text) ui::SetText(Control(spec.id), Text(spec.text));
  }
  for (const Tip& tip : kTips) ui::SetTip(Control(tip.id), Text(tip.text));
  ui::SetText(m_indicator, Text(kRecordingText));
  ui::SetText(m_keyLabel, Text(kKeyFieldLabelText));
  if (CRecordList* events = EventList()) events->SetKindTexts(Text(kKeyDownText), Text(kKeyUpText));
  // Stored names shown through the language's macro word follow it.
  if (DListBox* list = MacroList(); list && list->GetItemCount() > 0) {
    const MacroRules rules = Rules();
    for (int i = 0; i < list->GetItemCount(); ++i) {
      Macro macro;
      if (rules.Find(static_cast<int>(list->GetItemData(i)), macro)) {
        list->ModifyItemString(i, rules.DisplayName(macro));
      }
    }
    list->UpdateControl(1);
  }
  for (unsigned id : {MacroId::EventKind}) {
    if (auto* combo = dynamic_cast<MComboBox*>(Control(id)); combo && combo->GetItemCount() == 0) {
      combo->AddItem(Text(302));
      combo->AddItem(Text(303));
      combo->SetCurSel(0);
    }
  }
  if (auto* combo = dynamic_cast<MComboBox*>(Control(MacroId::MouseChoice)); combo && combo->GetItemCount() == 0) {
    for (int text : {307, 308, 309}) combo->AddItem(Text(text));
    combo->SetCurSel(0);
  }
}

void MacroPage::Layout(CRect client) {
  const int r = client.right;
  const int b = client.bottom;
  // The title stands over the rows' names, clear of the frame's edge.
  ui::Place(Control(MacroId::ListTitle), CRect(130, 50, 320, 80));
  ui::Place(Control(MacroId::ListBack), CRect(80, 80, 320, b - 1));
  ui::Place(Control(MacroId::List), CRect(80, 80, 320, b - 1));
  const unsigned row[] = {MacroId::New, MacroId::Delete, MacroId::Rename};
  for (int i = 0; i < 3; ++i) ui::Place(Control(row[i]), CRect(350 + 120 * i, 150, 460 + 120 * i, 188));
  const unsigned secondRow[] = {MacroId::Copy, MacroId::Import, MacroId::Export};
  for (int i = 0; i < 3; ++i) ui::Place(Control(secondRow[i]), CRect(350 + 120 * i, 195, 460 + 120 * i, 233));
  ui::Place(Control(MacroId::PlayTimesLabel), CRect(350, 295, 510, 325));
  ui::Place(Control(MacroId::PlayTimes), CRect(510, 295, 570, 325));
  const unsigned radios[] = {MacroId::DelayRecorded, MacroId::DelayNone, MacroId::DelayFixed};
  for (int i = 0; i < 3; ++i) ui::Place(Control(radios[i]), CRect(350, 345 + 36 * i, 510, 375 + 36 * i));
  ui::Place(Control(MacroId::FixedDelay), CRect(510, 415, 570, 445));
  ui::Place(Control(MacroId::FixedDelayUnit), CRect(570, 415, 610, 445));
  // The key field below the delay choice: the name a pressed key gets.
  ui::Place(m_keyLabel, CRect(350, 475, 510, 505));
  ui::Place(Control(MacroId::KeyField), CRect(510, 475, 670, 505));
  ui::Place(Control(MacroId::EventTitle), CRect(750, 120, 910, 150));
  ui::Place(Control(MacroId::EventBack), CRect(750, 150, r - 60, b - 80));
  ui::Place(Control(MacroId::HeaderBack), CRect(750, 150, r - 60, 180));
  ui::Place(Control(MacroId::ColumnKey), CRect(750, 150, 910, 180));
  ui::Place(Control(MacroId::ColumnKind), CRect(930, 150, 1030, 180));
  ui::Place(Control(MacroId::ColumnDelay), CRect(1050, 150, 1170, 180));
  ui::Place(Control(MacroId::Events), CRect(750, 180, r - 60, b - 80));
  // Right of the frame's notice line, which keeps a picture of what lies
  // beneath it and would hide a changing button's corner.
  ui::Place(Control(MacroId::StartRecording), CRect(r - 290, b - 60, r - 170, b - 22));
  ui::Place(Control(MacroId::StopRecording), CRect(r - 290, b - 60, r - 170, b - 22));
  // The indicator sits on the event list's title line, between the title
  // and the event buttons, where the recorded events appear.
  ui::Place(m_indicator, CRect(910, 120, r - 170, 150));
  const unsigned moves[] = {MacroId::EventDown, MacroId::EventUp, MacroId::EventDelete};
  for (int i = 0; i < 3; ++i) ui::Place(Control(moves[i]), CRect(r - 102 - 30 * i, 120, r - 82 - 30 * i, 140));
}

long MacroPage::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  // A tip about a typed delay stays until the user goes on.
  if (code == CN_CLICK || code == CN_PRESS) m_fieldTip.Hide();
  switch (id) {
    case MacroId::List:
      if (code == CN_PRESS) {
        DListBox* list = MacroList();
        const int index = static_cast<int>(wParam);
        if (!list || index < 0 || index >= list->GetItemCount()) {
          EnableMacroEditing(false);
          if (CRecordList* events = EventList()) events->DeleteAllItems();
        } else {
          EnableMacroEditing(true);
          ShowMacro(static_cast<int>(list->GetItemData(index)));
        }
      } else if (code == CN_RCLICK) {
        OnListRightRelease();
      } else if (code == CN_EDITEND) {
        RenameMacroDone(static_cast<int>(lParam));
      }
      return 0;
    case MacroId::KindKey:
    case MacroId::KindMouse:
    case MacroId::KindDelay:
      if (code == CN_CLICK) ShowKindControls(id);
      return 0;
    case MacroId::KeyField:
      if (code == CN_EDITSHOW && Recording() && Recording()->BeginKeyCapture()) SetKeyFieldText(L"");
      // Typing changes nothing: the field keeps the last key's name.
      if (code == CN_EDITCHANGE) SetKeyFieldText(m_recording ? m_recording->CapturedKey().name : std::wstring());
      if (code == CN_EDITEND && m_recording) m_recording->EndKeyCapture();
      return 0;
    case MacroId::PlayTimes:
    case MacroId::FixedDelay:
      if (code == CN_EDITCHANGE) KeepInRange(id, false);
      if (code == CN_EDITEND) {
        KeepInRange(id, true);
        if (id == MacroId::PlayTimes) SavePlayTimes();
        if (id == MacroId::FixedDelay) SaveDelayChoice();
      }
      return 0;
    case MacroId::Events:
      if (code == CN_EDITEND) {
        CRecordList* events = EventList();
        if (!events || events->GetCurSel() < 0) return 0;
        const std::vector<RecordItem*> items = events->GetRecordItems();
        const int row = static_cast<int>(lParam);
        if (row >= 0 && row < static_cast<int>(items.size())) {
          // The delay as it will be stored and played, said when it is
          // not the one typed.
          RecordItem& item = *items[static_cast<std::size_t>(row)];
          const int typed = std::clamp(item.delay, 0, kMaxRecordedDelay);
          const int carried = CarriedDelay(item.type, typed);
          const bool outOfRange = typed != item.delay;
          item.delay = carried;
          if (carried != typed) {
            ShowDelayTip(events->GetDelayEditRect(row), typed, carried);
          } else if (outOfRange) {
            m_fieldTip.Show(events->GetDelayEditRect(row), Text(kDelayText));
          }
        }
        SaveEvents();
      }
      return 0;
    default:
      break;
  }
  if (code != CN_CLICK) return 0;
  switch (id) {
    case MacroId::New: NewMacro(); break;
    case MacroId::Delete: DeleteMacro(); break;
    case MacroId::Copy: CopyMacro(); break;
    case MacroId::Import: ImportMacro(); break;
    case MacroId::Export: ExportMacro(); break;
    case MacroId::Rename:
      if (DListBox* list = MacroList(); list && list->GetCurSel() >= 0) {
        // The rules' limit, with its message in the language now in force.
        list->SetRenameLimit(kMaxNameLength, Text(kNameTooLongText));
        list->ShowEdit();
        list->UpdateControl(1);
      }
      break;
    // A delay choice is stored as soon as it is made.
    case MacroId::DelayRecorded:
    case MacroId::DelayNone:
      ui::Enable(Control(MacroId::FixedDelay), false);
      SaveDelayChoice();
      break;
    case MacroId::DelayFixed:
      ui::Enable(Control(MacroId::FixedDelay), true);
      SaveDelayChoice();
      break;
    case MacroId::StartRecording: StartRecording(); break;
    case MacroId::StopRecording: StopRecording(); break;
    case MacroId::EventUp: MoveEventUp(); break;
    case MacroId::EventDown: MoveEventDown(); break;
    case MacroId::EventDelete: DeleteEvent(); break;
    case MacroId::SaveEvents: SaveEvents(); break;
    default: break;
  }
  return 0;
}

MacroRules MacroPage::Rules() const {
  return m_owner.MacroRuleSet();
}

void MacroPage::ShowMessage(int textId, int titleId) {
  ShowMessageBox(&m_owner.Window(), Text(textId), Text(titleId), CUIMessageBox::kStyleOk);
}

void MacroPage::ShowRule(const RuleResult& result) {
  if (result.outcome == RuleOutcome::Refused && result.textId) ShowMessage(result.textId, result.titleId);
}

int MacroPage::SelectedMacroId() const {
  DListBox* list = MacroList();
  if (!list || list->GetCurSel() < 0) return 0;
  return static_cast<int>(list->GetItemData(list->GetCurSel()));
}

int MacroPage::NumberIn(unsigned id, int fallback) const {
  const std::wstring text = ui::GetText(Control(id));
  if (text.empty()) return fallback;
  wchar_t* end = nullptr;
  const long value = std::wcstol(text.c_str(), &end, 10);
  return std::clamp<long>(value, -1'000'000, 1'000'000);
}

void MacroPage::ShowDelayChoice(int delayType) {
  // A disabled radio refuses SetCheck, and the page shows a macro before it
  // enables its controls: the look is set directly.
  const unsigned radios[] = {MacroId::DelayRecorded, MacroId::DelayNone, MacroId::DelayFixed};
  const int checked = delayType >= DelayType::Recorded && delayType <= DelayType::Fixed ? delayType : DelayType::Recorded;
  for (int i = 0; i < 3; ++i) {
    if (auto* radio = dynamic_cast<CRadioButton*>(Control(radios[i]))) radio->SetControlCheck(i + 1 == checked ? 1 : 0);
  }
}

void MacroPage::ShowPlayedDelays() {
  CRecordList* events = EventList();
  if (!events) return;
  Macro macro;
  if (m_shownMacroId <= 0 || !Rules().Find(m_shownMacroId, macro)) {
    events->SetShownDelays({});
    events->EnableEdit(1);
    return;
  }
  std::vector<MacroEvent> rows;
  for (const RecordItem* item : events->GetRecordItems()) {
    MacroEvent event;
    event.type = item->type;
    event.delay_time = item->delay;
    rows.push_back(event);
  }
  events->SetShownDelays(PlayedDelays(macro, rows));
  // Under no delays or a fixed delay the column shows what plays, not the
  // recorded delay an edit would change.
  events->EnableEdit(macro.delay_type == DelayType::None || macro.delay_type == DelayType::Fixed ? 0 : 1);
}

void MacroPage::ShowDelayTip(CRect where, int typed, int carried) {
  m_fieldTip.Show(where, FillPlaceholders(Text(kCarriedDelayText), {std::to_wstring(typed), std::to_wstring(carried)}));
}

void MacroPage::KeepInRange(unsigned id, bool ended) {
  auto* edit = dynamic_cast<MEdit*>(Control(id));
  if (!edit) return;
  const bool times = id == MacroId::PlayTimes;
  const NumberRange range = times ? NumberRange{kMinPlayTimes, kMaxPlayTimes} : NumberRange{0, kMaxRecordedDelay};
  const std::wstring typed = edit->GetEditText();
  const std::optional<std::wstring> kept = ended ? ClampAtEnd(typed, range) : ClampWhileTyping(typed, range);
  if (!kept) {
    // A number in range ends what an earlier tip said.
    if (ended) m_fieldTip.Hide();
    return;
  }
  edit->SetEditText(kept->c_str());
  // A box left empty takes the least without a word: nothing was typed
  // that needs one.
  if (!typed.empty()) m_fieldTip.ShowUnder(edit, Text(times ? kPlayTimesText : kDelayText));
}

int MacroPage::CheckedDelayType() const {
  const unsigned radios[] = {MacroId::DelayRecorded, MacroId::DelayNone, MacroId::DelayFixed};
  for (int i = 0; i < 3; ++i) {
    if (auto* radio = dynamic_cast<CRadioButton*>(Control(radios[i])); radio && radio->GetCheck()) return i + 1;
  }
  return DelayType::Recorded;
}

void MacroPage::EnableMacroEditing(bool enable) {
  for (unsigned id : kEditingControls) ui::Enable(Control(id), enable);
}

void MacroPage::LoadMacroList() {
  if (IsRecording()) StopRecording();
  // A change from another program keeps the macro the user looks at.
  const int shown = SelectedMacroId();
  DListBox* list = MacroList();
  if (list) list->DeleteAllItems();
  if (CRecordList* events = EventList()) events->DeleteAllItems();
  EnableMacroEditing(false);
  MacroRules rules = Rules();
  const std::vector<Macro> macros = rules.LoadMacros();
  if (list) {
    for (const Macro& macro : macros) list->AddString(rules.DisplayName(macro), macro.macro_id, 0);
  }
  if (!macros.empty()) {
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < macros.size(); ++i) {
      if (macros[i].macro_id == shown) chosen = i;
    }
    if (list) list->SetCurSel(static_cast<int>(chosen));
    EnableMacroEditing(true);
    ShowMacro(macros[chosen].macro_id);
  }
  if (list) list->UpdateControl(1);
}

void MacroPage::ShowMacro(int macroId) {
  // A play option still being typed belongs to the macro shown so far: its
  // editor is closed now, which stores it there, before the fields change.
  for (unsigned id : {MacroId::PlayTimes, MacroId::FixedDelay}) {
    if (auto* edit = dynamic_cast<MEdit*>(Control(id)); edit && edit->IsEditFocused()) edit->HideEdit();
  }
  m_shownMacroId = 0;
  CRecordList* events = EventList();
  if (events) events->DeleteAllItems();
  if (auto* combo = dynamic_cast<MComboBox*>(Control(MacroId::EventKind))) combo->SetCurSel(0);
  if (auto* radio = dynamic_cast<CRadioButton*>(Control(MacroId::KindKey))) radio->SetCheck(1);
  ShowKindControls(MacroId::KindKey);
  m_fieldTip.Hide();
  ui::SetText(Control(MacroId::PlayTimes), L"1");
  ShowDelayChoice(DelayType::Recorded);
  ui::SetText(Control(MacroId::FixedDelay), std::to_wstring(kDefaultFixedDelay));
  ui::Enable(Control(MacroId::FixedDelay), false);
  m_copySource = 0;

  Macro macro;
  if (macroId > 0 && Rules().Find(macroId, macro)) {
    ui::SetText(Control(MacroId::PlayTimes), std::to_wstring(macro.play_times));
    ShowDelayChoice(macro.delay_type);
    if (macro.delay_type == DelayType::Fixed) {
      ui::Enable(Control(MacroId::FixedDelay), true);
      ui::SetText(Control(MacroId::FixedDelay), std::to_wstring(macro.delay_time));
    }
    const std::vector<MacroEvent> stored = Rules().Events(macroId);
    if (events) {
      for (const MacroEvent& event : stored) events->AddString(event.desc, event.type, event.value, event.delay_time);
    }
    m_shownMacroId = macroId;
  }
  ShowPlayedDelays();
  if (events) {
    events->SetCurSel(-1);
    events->UpdateControl(1);
  }
}

void MacroPage::ShowKindControls(unsigned kind) {
  // Of the three entry fields only the key field has a place; the other
  // two are kept in step all the same.
  ui::Show(Control(MacroId::KeyField), kind == MacroId::KindKey);
  ui::Show(m_keyLabel, kind == MacroId::KindKey);
  ui::Show(Control(MacroId::MouseChoice), false);
  ui::Show(Control(MacroId::DelayField), false);
  if (kind == MacroId::KindKey) SetKeyFieldText(L"");
  if (kind == MacroId::KindDelay) ui::SetText(Control(MacroId::DelayField), L"");
  if (kind == MacroId::KindMouse) {
    if (auto* combo = dynamic_cast<MComboBox*>(Control(MacroId::MouseChoice))) combo->SetCurSel(0);
  }
}

void MacroPage::NewMacro() {
  const RuleResult added = Rules().AddMacro();
  if (!added.Ok()) return ShowRule(added);
  Macro macro;
  if (!Rules().Find(added.id, macro)) return;
  if (DListBox* list = MacroList()) {
    const int index = list->AddString(Rules().DisplayName(macro), added.id, 0);
    list->SetCurSel(index);
    list->UpdateControl(1);
  }
  ShowMacro(added.id);
  EnableMacroEditing(true);
}

void MacroPage::DeleteMacro() {
  DListBox* list = MacroList();
  const int macroId = SelectedMacroId();
  if (!list || macroId <= 0) return;
  if (!ConfirmDelete(macroId)) return;
  if (!Rules().DeleteMacro(macroId).Ok()) return;
  // The play option fields belong to no macro until one is shown.
  if (m_shownMacroId == macroId) m_shownMacroId = 0;
  const int index = list->GetCurSel();
  list->DeleteItem(index);
  // The macro before the deleted one is both marked and shown (none when
  // the first went): a marked macro whose events were not shown would look
  // empty, and recording or editing it would replace what it holds.
  const int next = index - 1;
  list->SetCurSel(next);
  if (next >= 0) {
    ShowMacro(static_cast<int>(list->GetItemData(next)));
  } else if (CRecordList* events = EventList()) {
    events->DeleteAllItems();
    events->UpdateControl(1);
  }
  list->UpdateControl(1);
  // The keys that played it play nothing now, in every profile; the
  // current profile's key map goes to the keyboard again.
  m_owner.ShowAssignments(m_owner.GetCurrentProfile());
  m_owner.QueueTask(DeviceTask::WriteKeyAssignments);
  m_owner.ShowWaitDialog();
  if (list->GetItemCount() == 0) EnableMacroEditing(false);
}

bool MacroPage::ConfirmDelete(int macroId) {
  const std::wstring question = DeleteQuestion(macroId);
  if (question.empty()) return true;
  // Deleting frees keys: a bare Enter answers no.
  return ShowMessageBox(&m_owner.Window(), question, Text(kDeleteUsedTitle), CUIMessageBox::kStyleYesNo,
                        CUIMessageBox::DefaultButton::No) == kAnswerYes;
}

std::wstring MacroPage::DeleteQuestion(int macroId) {
  const std::vector<MacroKeyUse> uses = Rules().KeysPlaying(macroId);
  if (uses.empty()) return {};
  // "Profile 1: F1, A; Profile 2: G"
  ProfileRules profiles = m_owner.Profiles();
  std::wstring keys;
  int profile = 0;
  for (const MacroKeyUse& use : uses) {
    if (use.profile != profile) {
      profile = use.profile;
      std::wstring name;
      profiles.StoredName(profile, name);
      if (!keys.empty()) keys += L"; ";
      keys += ProfileDisplayName(name, LanguageId.load(), Text(TextId::ProfileWord)) + L": ";
    } else {
      keys += L", ";
    }
    const std::wstring label = KeyCodeLabel(use.keyCode);
    keys += label.empty() ? std::to_wstring(use.keyCode) : label;
  }
  std::wstring macroName;
  Macro macro;
  if (Rules().Find(macroId, macro)) macroName = Rules().DisplayName(macro);
  std::wstring question = Text(kDeleteUsedQuestion);
  for (const std::wstring& part : {macroName, keys}) {
    const std::size_t at = question.find(L"%s");
    if (at == std::wstring::npos) break;
    question.replace(at, 2, part);
  }
  return question;
}

void MacroPage::SendIfOnKey(int macroId) {
  const std::vector<KeyAssignment> assignments = m_owner.KeyRules().Assignments(m_owner.GetCurrentProfile());
  const bool onKey = std::any_of(assignments.begin(), assignments.end(), [&](const KeyAssignment& a) {
    return a.macro_type == AssignmentType::Macro && a.macro_value == macroId;
  });
  if (!onKey) return;
  // The keyboard holds its own copy of the macro: it hears the new one with
  // the current profile's key map.
  m_owner.QueueTask(DeviceTask::WriteKeyAssignments);
  m_owner.ShowWaitDialog();
}

void MacroPage::CopyMacro() {
  m_copySource = SelectedMacroId();
  PasteMacro();
}

void MacroPage::PasteMacro() {
  if (m_copySource <= 0) return;
  const RuleResult copied = Rules().CopyMacro(m_copySource);
  if (!copied.Ok()) return ShowRule(copied);
  Macro macro;
  if (!Rules().Find(copied.id, macro)) return;
  // The stored name, as the list shows a name it was just given.
  if (DListBox* list = MacroList()) {
    list->AddString(macro.name, copied.id, 0);
    list->UpdateControl(1);
  }
}

void MacroPage::OnListRightRelease() {
  if (m_copySource <= 0) return;
  platform::Point at = platform::GetCursorPos();
  if (CPoint below; m_owner.Window().GetPaintManager().GetKeyboardMenuPoint(below)) at = {below.x, below.y};
  MenuWnd* menu = MenuWnd::New(&m_owner.Window());
  menu->Create(m_owner.Window().GetSafeHwnd(), CPoint(at.x, at.y), AppMessage::MacroMenuCommand, L"", 30, 200,
               BACK_MODE_FRAME);
  menu->AddMenu(Text(kPasteText), kPasteItem);
  menu->ShowModal(1);
}

long MacroPage::OnMenuCommand(unsigned item) {
  if (item == kPasteItem) PasteMacro();
  return 0;
}

void MacroPage::RenameMacroDone(int index) {
  DListBox* list = MacroList();
  if (!list || index < 0 || index >= list->GetItemCount()) return;
  const int macroId = static_cast<int>(list->GetItemData(index));
  const std::wstring text = list->GetItemText(index);
  const RuleResult renamed = Rules().RenameMacro(macroId, text);
  if (!renamed.Ok()) {
    ShowRule(renamed);
    Macro macro;
    // The name as the list showed it before the rename.
    if (Rules().Find(macroId, macro)) list->ModifyItemString(index, Rules().DisplayName(macro));
    list->UpdateControl(1);
    return;
  }
  // The name as stored (without the spaces typed around it).
  Macro macro;
  if (Rules().Find(macroId, macro) && macro.name != text) {
    list->ModifyItemString(index, Rules().DisplayName(macro));
    list->UpdateControl(1);
  }
  // The key tips show the macro's name.
  m_owner.ShowAssignments(m_owner.GetCurrentProfile());
}

void MacroPage::SavePlayTimes() {
  const int macroId = m_shownMacroId;
  if (macroId <= 0) return;
  const int typed = NumberIn(MacroId::PlayTimes, kMinPlayTimes);
  const int times = ClampPlayTimes(typed);
  if (times != typed) ui::SetText(Control(MacroId::PlayTimes), std::to_wstring(times));
  Macro before;
  if (!Rules().Find(macroId, before)) return;
  if (!Rules().SetPlayTimes(macroId, times).Ok()) return;
  if (before.play_times != times) SendIfOnKey(macroId);
}

void MacroPage::SaveDelayChoice() {
  const int macroId = m_shownMacroId;
  if (macroId <= 0) return;
  const int delayType = CheckedDelayType();
  const int typed = delayType == DelayType::Fixed ? NumberIn(MacroId::FixedDelay, kDefaultFixedDelay)
                                                  : kDefaultFixedDelay;
  Macro before;
  if (!Rules().Find(macroId, before)) return;
  if (!Rules().SetDelayChoice(macroId, delayType, typed).Ok()) return;
  Macro after;
  if (!Rules().Find(macroId, after)) return;
  // A fixed delay beyond what the keyboard plays is stored as its limit,
  // one it cannot carry as the nearest it can; the field says so.
  if (delayType == DelayType::Fixed && after.delay_time != typed) {
    ui::SetText(Control(MacroId::FixedDelay), std::to_wstring(after.delay_time));
    const int inRange = std::clamp(typed, 0, kMaxRecordedDelay);
    if (after.delay_time != inRange) {
      MControl* field = Control(MacroId::FixedDelay);
      ShowDelayTip(field ? field->GetRect() : CRect(), inRange, after.delay_time);
    }
  }
  ShowPlayedDelays();
  if (after.delay_type != before.delay_type || after.delay_time != before.delay_time) SendIfOnKey(macroId);
}

void MacroPage::MoveEventUp() {
  CRecordList* events = EventList();
  if (!events) return;
  const int a = events->GetCurSel();
  if (a <= 0) return;
  events->SwapItem(a, a - 1);
  events->SetCurSel(a - 1);
  events->UpdateControl(1);
  SaveEvents();
}

void MacroPage::MoveEventDown() {
  CRecordList* events = EventList();
  if (!events) return;
  const int a = events->GetCurSel();
  // Past the last row the list refuses the swap and keeps the selection.
  if (a < 0 || !events->SwapItem(a, a + 1)) return;
  events->SetCurSel(a + 1);
  events->UpdateControl(1);
  SaveEvents();
}

void MacroPage::DeleteEvent() {
  CRecordList* events = EventList();
  if (!events) return;
  const int a = events->GetCurSel();
  if (a < 0) return;
  events->DeleteItem(a);
  events->SetCurSel(a);
  events->UpdateControl(1);
  SaveEvents();
}

void MacroPage::SaveEvents() {
  const int macroId = SelectedMacroId();
  CRecordList* events = EventList();
  if (macroId <= 0 || !events) return;
  std::vector<MacroEvent> rows;
  for (const RecordItem* item : events->GetRecordItems()) {
    MacroEvent event;
    event.desc = item->text;
    event.type = item->type;
    event.value = item->code;
    event.delay_time = item->delay;
    rows.push_back(event);
  }
  const bool saved = Rules().SaveEvents(macroId, std::move(rows), m_owner.GetDeviceType()).Ok();
  ShowPlayedDelays();
  if (saved) SendIfOnKey(macroId);
}

void MacroPage::ImportMacro() {
  FileQuestion question;
  question.title = Text(kImportTitle);
  question.filterName = Text(kMacroFilesText);
  std::wstring path;
  if (!AskForFile(&m_owner.Window(), question, path)) return;
  ImportMacroFile(path);
}

void MacroPage::ExportMacro() {
  const int macroId = SelectedMacroId();
  if (macroId <= 0) return ShowMessage(kNoMacroToExportText, kExportTitle);
  FileQuestion question;
  question.save = true;
  question.title = Text(kExportTitle);
  question.filterName = Text(kMacroFilesText);
  Macro macro;
  if (Rules().Find(macroId, macro)) question.name = Rules().DisplayName(macro) + L".xml";
  std::wstring path;
  if (!AskForFile(&m_owner.Window(), question, path)) return;
  ExportMacroFile(path);
}

bool MacroPage::ImportMacroFile(const std::wstring& path) {
  // The file is read, checked and stored off the UI thread.
  MacroRules rules = Rules();
  MacroImport imported;
  RunWithWaitDialog(m_owner, [&] { imported = rules.Import(path); });
  if (imported.imported) {
    LoadMacroList();
    // The list shows the macro just brought in.
    if (DListBox* list = MacroList(); list && list->SetCurData(imported.macro_id) >= 0) {
      ShowMacro(imported.macro_id);
      list->UpdateControl(1);
    }
  }
  // Every import ends with a word: what was added, or why nothing was.
  ShowMessageBox(&m_owner.Window(), MacroImportMessage(path, imported, [this](int id) { return Text(id); }),
                 Text(kImportTitle), CUIMessageBox::kStyleOk);
  return imported.imported;
}

bool MacroPage::ExportMacroFile(const std::wstring& path) {
  const int macroId = SelectedMacroId();
  if (macroId <= 0) return false;
  int error = 0;
  const ExportResult result = Rules().Export(path, macroId, &error);
  if (result == ExportResult::SaveFailed) {
    ShowMessageBox(&m_owner.Window(), SaveFailureMessage(error, [this](int id) { return Text(id); }), Text(kExportTitle),
                   CUIMessageBox::kStyleOk);
  }
  return result == ExportResult::Saved;
}

void MacroPage::SetKeyFieldText(const std::wstring& text) {
  auto* field = dynamic_cast<MEdit*>(Control(MacroId::KeyField));
  if (!field) return;
  field->SetEditText(text.c_str());
  field->UpdateControl(1);
}

MacroRecording* MacroPage::Recording() {
  if (m_recording) return m_recording.get();
  if (!m_names) m_names = platform::CreateKeyNameSource();
  platform::Window* window = m_owner.Window().GetNativeWindow();
  if (!m_names || !window) return nullptr;
  m_recording = std::make_unique<MacroRecording>(*window, AppMessage::KeyHookEvent, window->GetHandle(), *m_names);
  return m_recording.get();
}

bool MacroPage::IsRecording() const { return m_recording && m_recording->IsRecording(); }

void MacroPage::SetRecordingLook(bool recording) {
  ui::Show(Control(MacroId::StartRecording), !recording);
  ui::Show(Control(MacroId::StopRecording), recording);
  ui::Show(m_indicator, recording);
  for (unsigned id : kRecordingLocked) ui::Enable(Control(id), !recording);
  m_owner.LockTabs(recording);
}

void MacroPage::StartRecording() {
  const int macroId = SelectedMacroId();
  if (macroId <= 0 || IsRecording()) return;
  const std::vector<MacroEvent> stored = Rules().Events(macroId);
  const int maximum = MaxMacroEvents(m_owner.GetDeviceType());
  const int delayType = CheckedDelayType();
  const int fixed = delayType == DelayType::Fixed ? NumberIn(MacroId::FixedDelay, kDefaultFixedDelay)
                                                  : kDefaultFixedDelay;
  if (!Recording()) return;
  const RuleResult started = m_recording->Start(CountContentEvents(stored), maximum, delayType, fixed);
  if (!started.Ok()) return ShowRule(started);
  SetRecordingLook(true);
}

void MacroPage::StopRecording() {
  if (m_recording) m_recording->Stop();
  SetRecordingLook(false);
  SaveEvents();
  // The selected macro keeps its editing controls.
  EnableMacroEditing(SelectedMacroId() > 0);
}

long MacroPage::OnRecorderMessage(uintptr_t wParam, intptr_t lParam) {
  if (!m_recording) return 1;
  switch (m_recording->OnCaptureMessage(wParam, lParam, *m_sink)) {
    case MacroRecording::Outcome::Full:
      StopRecording();
      ShowMessage(kMacroFullText, kMacroFullTitle);
      break;
    case MacroRecording::Outcome::Lost:
    case MacroRecording::Outcome::Finished:
      StopRecording();
      break;
    case MacroRecording::Outcome::Captured:
      SetKeyFieldText(m_recording->CapturedKey().name);
      break;
    case MacroRecording::Outcome::Continue:
      break;
  }
  return 1;
}

void MacroPage::OnWindowDeactivated() {
  if (IsRecording()) StopRecording();
}

// The list and the key field report every kind of press and edit; the
// number fields only a finished edit.
bool MacroPage::AcceptsCode(unsigned id, unsigned code) const {
  switch (id) {
    case MacroId::List: case MacroId::KeyField:
      return true;
    case MacroId::PlayTimes: case MacroId::FixedDelay:
      return code == CN_EDITEND || code == CN_EDITCHANGE;
    case MacroId::Events:
      return code == CN_EDITEND;
    default:
      return code == CN_CLICK;
  }
}
