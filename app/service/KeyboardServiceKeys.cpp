// The keyboard core's key command: what a key of a profile does.
#include <optional>

#include "app/AppContext.h"
#include "app/service/KeyboardService.h"
#include "app/service/StoreRefusal.h"
#include "device/DeviceTask.h"
#include "model/AssignmentType.h"
#include "model/KeyNames.h"
#include "model/NameRules.h"
#include "platform/TextConvert.h"
#include "store/KeyAssignmentRules.h"
#include "store/SettingsStore.h"

namespace {

// The tip texts a key's assignment is stored with, as the custom key page
// stores them: a disabled key's, a shortcut's word, the macro word.
constexpr int kDisabledText = 202;
constexpr int kShortcutText = 209;
constexpr int kMacroWordText = 331;
// The longest profile id a script may write; more digits name none.
constexpr std::size_t kProfileDigits = 9;

// A software action as a key stores it: its type, the address or text
// (`desc`), the program or profile id (`param`) and the key's tip.
struct SoftwareAction {
  int type = 0;
  std::wstring desc;
  std::wstring param;
  std::wstring tip;
};

int ActionType(const std::string& word) {
  if (word == "run") return AssignmentType::StartProgram;
  if (word == "url") return AssignmentType::OpenAddress;
  if (word == "type") return AssignmentType::TypeText;
  if (word == "profile") return AssignmentType::SwitchProfile;
  return 0;
}

// A profile id in decimal digits, as the action stores it; 0 otherwise.
int DecimalProfile(const std::string& text) {
  if (text.empty() || text.size() > kProfileDigits) return 0;
  if (text.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(text);
}

}  // namespace

ServiceResult KeyboardService::AssignKey(const KeyRequest& request, Door door) {
  if (ServiceResult closed = StoreWritable(m_store, m_texts); !closed.Ok()) return closed;
  const int profile = ExistingProfile(request.profile);
  if (profile == 0) {
    return ServiceResult::Missing(ServiceMissing::Profile,
                                  m_texts.Say(ServiceText::NoSuchProfile, {std::to_wstring(request.profile)}));
  }
  const std::optional<int> key = ResolveKey(m_layout, request.key);
  if (!key) {
    return ServiceResult::Missing(ServiceMissing::Key,
                                  m_texts.Say(ServiceText::NoSuchKey, {platform::FromUtf8(request.key)}));
  }
  const TextLookup text = m_texts.shown;
  KeyAssignmentRules rules(m_store);
  RuleResult result;
  switch (request.change) {
    case KeyChange::Function: {
      const KeyFunctionEntry* function = ResolveFunction(request.function, text);
      if (function == nullptr) {
        return ServiceResult::Missing(ServiceMissing::Function,
                                      m_texts.Say(ServiceText::NoSuchFunction, {platform::FromUtf8(request.function)}));
      }
      result = rules.AssignFunction(profile, *key, function->code, 0, 0, FunctionDescription(*function, text));
      break;
    }
    case KeyChange::Macro: {
      Macro macro;
      if (request.number <= 0 || !m_store.DbGetMacro(request.number, macro)) {
        return ServiceResult::Missing(ServiceMissing::Macro,
                                      m_texts.Say(ServiceText::NoSuchMacro, {std::to_wstring(request.number)}));
      }
      result = rules.AssignMacro(profile, *key, request.number,
                                 MacroDisplayName(macro.name, LanguageId.load(), text(kMacroWordText)));
      break;
    }
    case KeyChange::Shortcut:
      if (request.number < 1 || request.number > kShortcutCount) {
        return ServiceResult::Fail(ServiceOutcome::InvalidArgument,
                                   m_texts.Say(ServiceText::ShortcutNumbers, {std::to_wstring(kShortcutCount)}));
      }
      result = rules.AssignShortcut(profile, *key, request.number,
                                    text(kShortcutText) + L" " + std::to_wstring(request.number));
      break;
    case KeyChange::Action: {
      SoftwareAction action;
      action.type = ActionType(request.function);
      action.tip = platform::FromUtf8(request.value);
      if (action.type == 0 || action.tip.empty()) {
        return ServiceResult::Fail(ServiceOutcome::InvalidArgument, m_texts.Say(ServiceText::ActionWords));
      }
      action.desc = action.tip;
      if (action.type == AssignmentType::StartProgram) {
        action.desc.clear();
        action.param = action.tip;
      } else if (action.type == AssignmentType::SwitchProfile) {
        const int target = DecimalProfile(request.value);
        if (target == 0) {
          return ServiceResult::Fail(ServiceOutcome::InvalidArgument, m_texts.Say(ServiceText::ActionWords));
        }
        std::wstring name;
        if (!m_store.DbGetProfileName(target, name)) {
          return ServiceResult::Missing(ServiceMissing::ActionProfile,
                                        m_texts.Say(ServiceText::NoSuchProfile, {action.tip}));
        }
        action.desc.clear();
        action.param = std::to_wstring(target);
      }
      result = rules.AssignSoftwareAction(profile, *key, action.type, action.desc, action.param, action.tip);
      break;
    }
    case KeyChange::Disable:
      result = rules.DisableKey(profile, *key, text(kDisabledText));
      break;
    case KeyChange::Restore:
      result = rules.RestoreKey(profile, *key);
      break;
  }
  if (!result.Ok()) return FromRule(result, ServiceMissing::Key, platform::FromUtf8(request.key));
  // Only the profile the keyboard holds is written, and only the key that
  // changed where the keyboard takes one key at a time.
  if (profile == m_store.DbGetCurrentProfile()) {
    if (m_writer) m_writer->MarkKeyChanged(*key);
    QueueTask(DeviceTask::WriteKeyAssignments);
  }
  Tell(SettingsChange{door, SettingsChange::What::Keys, profile});
  return ServiceResult::Done(result.id);
}
