#include "app/pages/CustomKeyPage.h"

#include <utility>

#include "app/CUIMessageBox.h"
#include "app/ControlAccess.h"
#include "app/CustomKeyDlg.h"
#include "app/KeyFunctionItems.h"
#include "app/pages/PageHost.h"
#include "model/AssignmentType.h"
#include "toolkit/core/MDialog.h"
#include "app/LayoutPicture.h"
#include "app/AppMessages.h"
#include "device/DeviceTask.h"
#include "model/KeyDescription.h"
#include "model/KeyFunctionCatalog.h"
#include "platform/UiLoop.h"
#include "store/KeyAssignmentRules.h"
#include "toolkit/controls/DListBox.h"
#include "toolkit/controls/KeyFuncControl.h"
#include "toolkit/controls/KeyboardCtrl.h"
#include "toolkit/controls/MenuWnd.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MControl.h"

namespace {

constexpr int kKeyboardTitle = 304;
constexpr int kRestoreText = 201;
constexpr int kDisabledText = 202;
constexpr int kMacroText = 206;
constexpr int kFunctionText = 209;
constexpr int kSelectKeyText = 365;
constexpr int kSelectKeyTitle = 366;

// The buttons' pictures have four states.
struct ButtonSpec {
  unsigned id;
  int tip;
  const wchar_t* image;
};
constexpr ButtonSpec kButtons[] = {{CustomKeyId::Add, 28, L"imgbtn_add.png"},
                                   {CustomKeyId::Delete, 30, L"imgbtn_del.png"},
                                   {CustomKeyId::Rename, 29, L"imgbtn_edit.png"},
                                   {CustomKeyId::Import, 26, L"imgbtn_import.png"},
                                   {CustomKeyId::Export, 27, L"imgbtn_export.png"}};

}  // namespace

MControl* CustomKeyPage::Control(unsigned id) const {
  if (id < CustomKeyId::ButtonBar || id - CustomKeyId::ButtonBar >= m_controls.size()) return nullptr;
  return m_controls[id - CustomKeyId::ButtonBar];
}

DListBox* CustomKeyPage::List() const { return dynamic_cast<DListBox*>(m_profileList); }
KeyboardCtrl* CustomKeyPage::Keyboard() const { return dynamic_cast<KeyboardCtrl*>(m_keyboard); }
KeyFuncControl* CustomKeyPage::FunctionList() const {
  return dynamic_cast<KeyFuncControl*>(Control(CustomKeyId::FunctionList));
}

void CustomKeyPage::Build(MControl* container) {
  m_container = container;
  m_controls.assign(CustomKeyId::FunctionList - CustomKeyId::ButtonBar + 1, nullptr);
  auto make = [&](unsigned id, const wchar_t* className) {
    MControl* control = ui::CreateIn(container, className, id, CRect(), nullptr, 1, 1);
    m_controls[id - CustomKeyId::ButtonBar] = control;
    return control;
  };
  make(CustomKeyId::ButtonBar, L"CArea");
  for (const ButtonSpec& button : kButtons) ui::SetImage(make(button.id, L"CImageButton"), button.image, 4);
  make(CustomKeyId::ListBack, L"CArea");
  m_profileList = make(CustomKeyId::ProfileList, L"DListBox");
  if (DListBox* list = List()) {
    list->SetEditImage(L"img_edit.png", 4);
    list->SetImage(L"icon/icon_circle.png", 2);
    list->EnableShowEdit(1);
  }
  m_keyboard = make(CustomKeyId::Keyboard, L"KeyboardCtrl");
  if (KeyboardCtrl* keyboard = Keyboard()) {
    keyboard->SetKeyboardCtrlMode(kKeyboardModeAssign);
    keyboard->EnableKBTips(true);
  }
  MControl* functions = make(CustomKeyId::FunctionList, L"KeyFuncControl");
  ui::SetImage(functions, L"img_customkey.png", 4);
  if (KeyFuncControl* list = FunctionList()) list->InitItemInfo(KeyFunctionItems());
  ApplyLanguage();
}

void CustomKeyPage::ApplyLanguage() {
  for (const ButtonSpec& button : kButtons) ui::SetTip(Control(button.id), Text(button.tip));
  ui::SetText(m_keyboard, Text(kKeyboardTitle));
  if (KeyFuncControl* list = FunctionList()) {
    for (const KeyFunctionEntry& entry : KeyFunctionCatalog()) {
      if (entry.descriptionTextId) list->SetItemDesc(entry.code, Text(entry.descriptionTextId));
    }
    list->UpdateControl(1);
  }
  // The tips are worded in the language too.
  if (KeyboardCtrl* keyboard = Keyboard(); keyboard && m_keyboardFilled) {
    DescribeLayoutKeys(*keyboard, m_owner.Layout());
  }
  if (m_owner.GetCurrentProfile() > 0) m_owner.ShowAssignments(m_owner.GetCurrentProfile());
}

void CustomKeyPage::Layout(CRect client) {
  const int r = client.right;
  const int b = client.bottom;
  ui::Place(Control(CustomKeyId::ButtonBar), CRect(80, 50, 320, 100));
  for (int i = 0; i < 5; ++i) ui::Place(Control(kButtons[i].id), CRect(110 + 35 * i, 60, 140 + 35 * i, 90));
  ui::Place(Control(CustomKeyId::ListBack), CRect(80, 100, 320, b - 1));
  ui::Place(m_profileList, CRect(80, 100, 320, b - 1));
  const KeyboardLayout& layout = m_owner.Layout();
  ui::Place(m_keyboard, CRect(layout.X(), layout.Y(), layout.X() + layout.Width(), layout.Y() + layout.Height()));
  ui::Place(Control(CustomKeyId::FunctionList), CRect(340, b - 270, r - 1, b - 1));
}

void CustomKeyPage::FillKeyboard() {
  KeyboardCtrl* keyboard = Keyboard();
  const KeyboardLayout& layout = m_owner.Layout();
  if (!keyboard || m_keyboardFilled || layout.Keys().empty()) return;
  ShowLayout(*keyboard, layout);
  // The layout gives the picture its place.
  ui::Place(m_keyboard, CRect(layout.X(), layout.Y(), layout.X() + layout.Width(), layout.Y() + layout.Height()));
  m_keyboardFilled = true;
}

long CustomKeyPage::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  switch (id) {
    case CustomKeyId::ProfileList:
      if (code == CN_CLICK) {
        const int index = static_cast<int>(wParam);
        m_selected = index >= 0 && static_cast<size_t>(index) < m_profiles.size() ? index : -1;
        m_owner.OnProfileClicked(m_selected >= 0 ? m_profiles[static_cast<size_t>(m_selected)].id : 0);
      } else if (code == CN_EDITEND) {
        // The list reports the renamed row in lParam and already shows the new text.
        const auto index = static_cast<size_t>(lParam);
        if (index >= m_profiles.size()) return 0;
        const std::wstring text = List() ? List()->GetItemText(static_cast<int>(index)) : m_profiles[index].name;
        m_profiles[index].name = text;
        m_owner.OnProfileRenamed(index, m_profiles[index].id, text);
      } else if (code == CN_RCLICK) {
        OnProfileMenu(static_cast<int>(wParam));
      }
      return 0;
    case CustomKeyId::Keyboard:
      if (code == CN_CLICK) OnKeySelected(static_cast<int>(lParam));
      if (code == CN_RCLICK) OnKeyContextMenu(static_cast<int>(lParam));
      return 0;
    case CustomKeyId::FunctionList: {
      // A screen reader's choice is released with its press: nothing
      // is held down, so it is handled now.
      if (code == CN_CLICK) {
        RunPendingChoice();
        return 0;
      }
      // The list reports the press; what follows may open a message box or
      // the wait dialog, which must not run before the button is up (the
      // release would go to them and the window would keep the pointer).
      // The entry is read now and handled after the release
      // (RunPendingChoice).
      ChosenFunction chosen;
      KeyFuncControl* list = FunctionList();
      chosen.valid = list && list->GetCurItemData(chosen.reserved, chosen.code, chosen.value2, chosen.value3,
                                                  chosen.text);
      m_pendingChoice = chosen;
      return 0;
    }
    default:
      break;
  }
  if (code != CN_CLICK) return 0;
  switch (id) {
    case CustomKeyId::Add: AddProfile(); break;
    case CustomKeyId::Delete: DeleteProfile(); break;
    case CustomKeyId::Rename: StartRename(); break;
    case CustomKeyId::Import: ImportProfileFile(); break;
    case CustomKeyId::Export: ExportProfileFile(); break;
    default: break;
  }
  return 0;
}

// ---- what the controller shows ----

void CustomKeyPage::ShowProfiles(std::vector<ProfileItem> items, int selected) {
  m_profiles = std::move(items);
  m_selected = selected;
  if (DListBox* list = List()) {
    list->DeleteAllItems();
    for (const ProfileItem& item : m_profiles) list->AddString(item.name, item.id, 0);
    list->SetCurSel(selected);
    list->UpdateControl(1);
  }
}

void CustomKeyPage::SetProfileName(size_t index, const std::wstring& name) {
  if (index >= m_profiles.size()) return;
  m_profiles[index].name = name;
  if (DListBox* list = List()) {
    list->ModifyItemString(static_cast<int>(index), name);
    list->UpdateControl(1);
  }
}

void CustomKeyPage::ShowKeyTips(std::vector<KeyTip> tips) {
  m_tips = std::move(tips);
  FillKeyboard();
  if (KeyboardCtrl* keyboard = Keyboard()) {
    keyboard->ResetTipKey();
    keyboard->ResetAllItemCheck(0);
    for (const KeyTip& tip : m_tips) {
      keyboard->SetKeyCheck(static_cast<DWORD>(tip.keyCode), 1);
      if (!tip.title.empty() || !tip.description.empty()) {
        keyboard->SetTipKey(static_cast<DWORD>(tip.keyCode), tip.title, tip.description);
      }
    }
    keyboard->UpdateControl(1);
  }
  ui::Enable(m_keyboard, m_keyboardEnabled);
}

void CustomKeyPage::EnableKeyboard(bool enabled) {
  m_keyboardEnabled = enabled;
  ui::Enable(m_keyboard, enabled);
}

// ---- keys ----

int CustomKeyPage::EditedProfile() const { return m_owner.GetCurrentProfile(); }

void CustomKeyPage::ShowMessage(int textId, int titleId) {
  ShowMessageBox(&m_owner.Window(), Text(textId), Text(titleId), CUIMessageBox::kStyleOk);
}

void CustomKeyPage::ShowRule(const RuleResult& result) {
  if (result.outcome == RuleOutcome::Refused && result.textId) ShowMessage(result.textId, result.titleId);
}

bool CustomKeyPage::SelectKey(int keyCode) {
  if (KeyFuncControl* list = FunctionList()) list->SetItemCheckByItemData(0, 0, 0);
  m_selectedKey = keyCode;
  if (keyCode <= 0) {
    m_selectedKey = kNoKey;
    return false;
  }
  if (keyCode == kFnKeyCode) {
    m_selectedKey = kNoKey;
    if (KeyboardCtrl* keyboard = Keyboard()) {
      keyboard->SetSelectItem(-1);
      keyboard->UpdateControl(1);
    }
    ShowMessage(kSelectKeyText, kSelectKeyTitle);
    return false;
  }
  KeyAssignment stored;
  if (m_owner.KeyRules().Find(EditedProfile(), keyCode, stored) &&
      (stored.macro_type == AssignmentType::Function || stored.macro_type == AssignmentType::HighFunction)) {
    if (KeyFuncControl* list = FunctionList()) {
      list->SetItemCheckByItemData(stored.macro_value, stored.macro_value2, stored.macro_value3);
    }
  }
  if (KeyFuncControl* list = FunctionList()) list->UpdateControl(1);
  return true;
}

void CustomKeyPage::OnKeySelected(int keyCode) { SelectKey(keyCode); }

void CustomKeyPage::OnKeyContextMenu(int keyCode) {
  if (!SelectKey(keyCode)) return;
  platform::Point at = platform::GetCursorPos();
  // Asked for with the keyboard, the menu opens under the marked key.
  if (CPoint below; m_owner.Window().GetPaintManager().GetKeyboardMenuPoint(below)) at = {below.x, below.y};
  MenuWnd* menu = MenuWnd::New(&m_owner.Window());
  menu->Create(m_owner.Window().GetSafeHwnd(), CPoint(at.x, at.y), AppMessage::KeyMenuCommand, L"", 30, 200,
               BACK_MODE_FRAME);
  menu->AddMenu(Text(kRestoreText), KeyMenuItem::Restore);
  menu->AddMenu(Text(kMacroText), KeyMenuItem::Macro);
  menu->AddMenu(Text(kFunctionText), KeyMenuItem::Function);
  menu->AddMenu(Text(kDisabledText), KeyMenuItem::Disable);
  menu->ShowModal(1);
}

long CustomKeyPage::OnMenuCommand(unsigned item) {
  if (m_selectedKey == kNoKey) return 0;
  KeyAssignmentRules rules = m_owner.KeyRules();
  switch (item) {
    case KeyMenuItem::Restore: {
      const RuleResult restored = rules.RestoreKey(EditedProfile(), m_selectedKey);
      if (restored.Ok()) {
        AfterKeyStored(true);
      } else {
        ShowRule(restored);
      }
      break;
    }
    case KeyMenuItem::Disable: {
      const RuleResult disabled = rules.DisableKey(EditedProfile(), m_selectedKey, Text(kDisabledText));
      if (disabled.Ok()) {
        AfterKeyStored(false);
      } else {
        ShowRule(disabled);
      }
      break;
    }
    case KeyMenuItem::Macro:
    case KeyMenuItem::Function: {
      const RuleResult room = rules.CheckMacroRoom(EditedProfile());
      if (!room.Ok()) {
        ShowRule(room);
        break;
      }
      std::wstring keyName;
      for (const KeyItem& key : m_owner.Layout().Keys()) {
        if (static_cast<int>(key.code) != m_selectedKey) continue;
        keyName = DescribeKey(key, [this](int id) { return Text(id); });
        break;
      }
      CustomKeyDlg dialog(m_owner.KeyRules(), m_owner.MacroRuleSet(), keyName, m_selectedKey, EditedProfile(),
                          item == KeyMenuItem::Macro ? CustomKeyDlg::kTypeMacro : CustomKeyDlg::kTypeFunction);
      if (dialog.ShowOver(m_owner.Window()) == 1) AfterKeyStored(false);
      break;
    }
    default:
      break;
  }
  return 0;
}

void CustomKeyPage::RunPendingChoice() {
  if (!m_pendingChoice) return;
  const ChosenFunction chosen = *m_pendingChoice;
  m_pendingChoice.reset();
  OnFunctionChosen(chosen);
}

void CustomKeyPage::OnFunctionChosen(const ChosenFunction& chosen) {
  KeyFuncControl* list = FunctionList();
  if (!list) return;
  if (m_selectedKey == kNoKey) {
    list->SetItemCheckByItemData(0, 0, 0);
    list->UpdateControl(1);
    return ShowMessage(kSelectKeyText, kSelectKeyTitle);
  }
  if (!chosen.valid) return;
  const int code = chosen.code;
  const int value2 = chosen.value2;
  const int value3 = chosen.value3;
  const RuleResult stored = m_owner.KeyRules()
                                .AssignFunction(EditedProfile(), m_selectedKey, code, value2, value3, chosen.text);
  if (!stored.Ok()) {
    // The entry the user pressed is not what the key does.
    list->SetItemCheckByItemData(0, 0, 0);
    KeyAssignment current;
    if (m_owner.KeyRules().Find(EditedProfile(), m_selectedKey, current) &&
        (current.macro_type == AssignmentType::Function || current.macro_type == AssignmentType::HighFunction)) {
      list->SetItemCheckByItemData(current.macro_value, current.macro_value2, current.macro_value3);
    }
    list->UpdateControl(1);
    return ShowRule(stored);
  }
  AfterKeyStored(false);
  list->SetItemCheckByItemData(code, value2, value3);
  list->UpdateControl(1);
}

void CustomKeyPage::AfterKeyStored(bool restored) {
  const int key = m_selectedKey;
  m_owner.ShowAssignments(EditedProfile());
  if (restored) {
    // Nothing is selected on the picture, so no key is selected.
    m_selectedKey = kNoKey;
    if (KeyboardCtrl* keyboard = Keyboard()) {
      keyboard->SetSelectItem(-1);
      keyboard->UpdateControl(1);
    }
    if (KeyFuncControl* list = FunctionList()) {
      list->SetItemCheckByItemData(0, 0, 0);
      list->UpdateControl(1);
    }
  }
  m_owner.MarkKeyChanged(key);
  WriteKeys();
}

void CustomKeyPage::WriteKeys() {
  m_owner.QueueTask(DeviceTask::WriteKeyAssignments);
  m_owner.ShowWaitDialog();
}

// The lists and the keyboard report every kind of press and edit.
bool CustomKeyPage::AcceptsCode(unsigned id, unsigned code) const {
  switch (id) {
    case CustomKeyId::ProfileList: case CustomKeyId::Keyboard: case CustomKeyId::FunctionList:
      return true;
    default:
      return code == CN_CLICK;
  }
}
