#include "store/ImportReport.h"

#include "model/NameRules.h"
#include "support/CountForms.h"

namespace {

constexpr int kNotRegularText = 1202;
constexpr int kUnreadableText = 1203;
constexpr int kNotProfileFileText = 1204;
constexpr int kNotMacroFileText = 1205;
constexpr int kStoreFailedText = 1206;
constexpr int kBrokenRuleText = 1207;  // "%s: %s" (the item, the rule)
constexpr int kMissingText = 1217;

// The file's own name: the folder says nothing the user does not know and
// makes the message too long for its box.
// A file's name may hold anything but '/' and NUL; what would steer the
// text (an escape, a direction override) is shown as U+FFFD instead.
std::wstring FileName(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L'/');
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  for (wchar_t& c : name) {
    if (HasControlCharacter(std::wstring(1, c))) c = 0xFFFD;
  }
  return name;
}

}  // namespace

std::wstring FillPlaceholders(std::wstring pattern, const std::vector<std::wstring>& values) {
  std::size_t from = 0;
  for (const std::wstring& value : values) {
    const std::size_t at = pattern.find(L"%s", from);
    if (at == std::wstring::npos) break;
    pattern.replace(at, 2, value);
    // A value that holds "%s" itself is not filled again.
    from = at + value.size();
  }
  return pattern;
}

std::wstring ImportFailureReason(const ImportRefusal& refusal, bool profileFile, const ImportTextLookup& text) {
  switch (refusal.failure) {
    case ImportFailure::None:
      return {};
    case ImportFailure::Missing:
      return text(kMissingText);
    case ImportFailure::NotRegularFile:
      return text(kNotRegularText);
    case ImportFailure::Unreadable:
      return text(kUnreadableText);
    case ImportFailure::FileTooLarge:
      return text(ImportLimitText(ImportLimit::FileTooLarge, profileFile));
    case ImportFailure::NotExchangeFile:
      return text(profileFile ? kNotProfileFileText : kNotMacroFileText);
    case ImportFailure::TooManyProfiles:
      return text(ImportLimitText(ImportLimit::TooManyProfiles, true));
    case ImportFailure::TooManyMacros:
      return FillPlaceholders(text(ImportLimitText(ImportLimit::TooManyMacros, true)),
                              {std::to_wstring(refusal.brought), std::to_wstring(refusal.played)});
    case ImportFailure::StoreFailed:
      return text(kStoreFailedText);
    case ImportFailure::BrokenRule:
      break;
  }
  const std::wstring rule = refusal.ruleText != 0 ? text(refusal.ruleText) : std::wstring();
  if (refusal.itemText == 0) return rule;
  const std::wstring item = FillPlaceholders(text(refusal.itemText), {refusal.item});
  return FillPlaceholders(text(kBrokenRuleText), {item, rule});
}

std::wstring LeftOutMessage(int leftOut, int languageId, const ImportTextLookup& text) {
  return CountText(text(kActionsLeftOutText), languageId, leftOut);
}

std::wstring ProfileImportMessage(const std::wstring& path, const ProfileImport& result, const ImportTextLookup& text,
                                  int languageId) {
  if (!result.imported) {
    return FillPlaceholders(text(kImportFailedText), {FileName(path)}) + L"\n" +
           ImportFailureReason(result.refusal, true, text);
  }
  std::wstring message = FillPlaceholders(text(kProfileAddedText), {result.name});
  if (!result.macros.empty()) {
    std::wstring names;
    for (const ImportedMacro& macro : result.macros) names += (names.empty() ? L"" : L", ") + macro.name;
    message += L"\n" + FillPlaceholders(text(kMacrosAddedText), {names});
  }
  if (result.leftOut > 0) message += L"\n" + LeftOutMessage(result.leftOut, languageId, text);
  return message;
}

std::wstring MacroImportMessage(const std::wstring& path, const MacroImport& result, const ImportTextLookup& text) {
  if (!result.imported) {
    return FillPlaceholders(text(kImportFailedText), {FileName(path)}) + L"\n" +
           ImportFailureReason(result.refusal, false, text);
  }
  return FillPlaceholders(text(kMacroAddedText), {result.name});
}
