#include "store/AssignmentDescription.h"

#include "model/KeyFunctionCatalog.h"
#include "model/NameRules.h"
#include "store/KeyAssignmentRules.h"
#include "store/SettingsStore.h"

namespace {

constexpr int kDisabledText = 202;
// The numbered functions' names are texts 701-715.
constexpr int kFirstShortcutText = 700;

// The name of a mouse function by its value; 0 for one without a text.
int MouseFunctionText(int value) {
  switch (value) {
    case 1: return 220;
    case 2: return 222;
    case 3: return 223;
    case 7: return 227;
    case 8: return 228;
    default: return 0;
  }
}

// The text `id` in the language in force, or `stored` when the language
// has none.
std::wstring TextOr(const AssignmentNaming& naming, int id, const std::wstring& stored) {
  const std::wstring text = id != 0 && naming.text ? naming.text(id) : std::wstring();
  return text.empty() ? stored : text;
}

}  // namespace

std::wstring AssignmentDescription(SettingsStore& store, const KeyAssignment& assignment,
                                   const AssignmentNaming& naming) {
  const std::wstring& stored = assignment.macro_desc;
  switch (assignment.macro_type) {
    case AssignmentType::Disabled:
      return TextOr(naming, kDisabledText, stored);
    case AssignmentType::Function:
    case AssignmentType::HighFunction: {
      const KeyFunctionEntry* entry = FindKeyFunction(assignment.macro_value);
      if (!entry || !naming.text) return stored;
      const std::wstring name = FunctionDescription(*entry, naming.text);
      return name.empty() ? stored : name;
    }
    case AssignmentType::Macro: {
      // The macro's name now (it may have been renamed since); the stored
      // text when the macro is gone.
      Macro macro;
      if (!store.DbGetMacro(assignment.macro_value, macro)) return stored;
      return MacroDisplayName(macro.name, naming.languageId, naming.macroWord);
    }
    case AssignmentType::Mouse:
      return TextOr(naming, MouseFunctionText(assignment.macro_value), stored);
    case AssignmentType::Shortcut:
      if (assignment.macro_value < 1 || assignment.macro_value > kShortcutCount) return stored;
      return TextOr(naming, kFirstShortcutText + assignment.macro_value, stored);
    default:
      return stored;
  }
}
