// The keyboard core's profile commands: choosing the current profile, and
// carrying a profile in and out as a file.
#include "app/AppContext.h"
#include "app/service/KeyboardService.h"
#include "app/service/StoreRefusal.h"
#include "device/DeviceTask.h"
#include "model/NameRules.h"
#include "platform/TextConvert.h"
#include "store/ImportReport.h"
#include "store/SettingsStore.h"

namespace {

constexpr int kProfileWordText = 65;
constexpr int kMacroWordText = 331;

}  // namespace

ProfileRules KeyboardService::Profiles() const {
  return ProfileRules(m_store, ProfileNaming{LanguageId.load(), m_texts.shown ? m_texts.shown(kProfileWordText) : L""},
                      DefaultBlockedWords());
}

MacroRules KeyboardService::Macros() const {
  return MacroRules(m_store, MacroNaming{LanguageId.load(), m_texts.shown ? m_texts.shown(kMacroWordText) : L""},
                    DefaultBlockedWords());
}

ServiceResult KeyboardService::StoreReadable() const {
  return m_store.IsOpen() ? ServiceResult{} : StoreWritable(m_store, m_texts);
}

int KeyboardService::ExistingProfile(int asked) const {
  const int profile = asked == 0 ? m_store.DbGetCurrentProfile() : asked;
  std::wstring name;
  return profile > 0 && m_store.DbGetProfileName(profile, name) ? profile : 0;
}

ServiceResult KeyboardService::FromRule(const RuleResult& result, ServiceMissing missing,
                                        const std::wstring& what) const {
  switch (result.outcome) {
    case RuleOutcome::Done:
      return ServiceResult::Done(result.id);
    case RuleOutcome::NotFound:
      return ServiceResult::Missing(missing, missing == ServiceMissing::Profile
                                                 ? m_texts.Say(ServiceText::NoSuchProfile, {what})
                                                 : m_texts.Say(ServiceText::NoSuchKey, {what}));
    case RuleOutcome::Failed:
      return StoreRefusal(m_store, m_texts);
    case RuleOutcome::Refused:
      break;
  }
  std::wstring text = m_texts.shown ? RefusalText(result, m_texts.shown) : std::wstring();
  if (text.empty()) text = what;
  return ServiceResult::Fail(result.limit ? ServiceOutcome::LimitReached : ServiceOutcome::Refused, text);
}

void KeyboardService::Tell(const SettingsChange& change) {
  if (m_settingsListener) m_settingsListener(change);
}

ServiceResult KeyboardService::SelectProfile(int profile, Door door) {
  if (ServiceResult closed = StoreWritable(m_store, m_texts); !closed.Ok()) return closed;
  if (profile <= 0 || ExistingProfile(profile) != profile) {
    return ServiceResult::Missing(ServiceMissing::Profile,
                                  m_texts.Say(ServiceText::NoSuchProfile, {std::to_wstring(profile)}));
  }
  const RuleResult selected = Profiles().SelectProfile(profile);
  if (!selected.Ok()) return FromRule(selected, ServiceMissing::Profile, std::to_wstring(profile));
  // Choosing the current profile again sends it again, as a click on it
  // does.
  if (m_writer) m_writer->NameProfile(profile);
  QueueTask(DeviceTask::WriteKeyAssignments);
  Tell(SettingsChange{door, SettingsChange::What::Profiles, profile});
  return ServiceResult::Done(profile);
}

ProfileImportAnswer KeyboardService::ImportProfile(const std::wstring& path, Door door) {
  ProfileImportAnswer answer;
  if (ServiceResult closed = StoreWritable(m_store, m_texts); !closed.Ok()) {
    answer.result = closed;
    return answer;
  }
  MacroRules macros = Macros();
  answer.imported =
      Profiles().Import(path, [&macros](const std::wstring& wanted) { return macros.ImportedName(wanted); });
  const ProfileImport& imported = answer.imported;
  if (!imported.imported) {
    std::wstring text = ProfileImportMessage(path, imported, m_texts.shown, LanguageId.load());
    ServiceOutcome outcome = ServiceOutcome::InvalidArgument;
    switch (imported.refusal.failure) {
      case ImportFailure::StoreFailed:
        // The file's line stays; the reason is the store's own.
        text = text.substr(0, text.find(L'\n') + 1) + StoreRefusal(m_store, m_texts).text;
        outcome = ServiceOutcome::StoreFailed;
        break;
      case ImportFailure::BrokenRule:
        outcome = ServiceOutcome::Refused;
        break;
      case ImportFailure::Missing:
        outcome = ServiceOutcome::NotFound;
        break;
      default:
        break;
    }
    if (imported.limit != ImportLimit::None) outcome = ServiceOutcome::LimitReached;
    answer.result = ServiceResult::Fail(outcome, text);
    return answer;
  }
  // The new profile is the current one: it is shown and sent.
  if (m_writer) m_writer->NameProfile(imported.profile);
  QueueTask(DeviceTask::WriteKeyAssignments);
  Tell(SettingsChange{door, SettingsChange::What::Profiles, imported.profile});
  answer.result = ServiceResult::Done(imported.profile);
  return answer;
}

ServiceResult KeyboardService::ExportProfile(int profile, const std::wstring& path, XmlDocument::Existing existing,
                                             int* saveError) {
  if (ServiceResult closed = StoreReadable(); !closed.Ok()) return closed;
  if (profile <= 0 || ExistingProfile(profile) != profile) {
    return ServiceResult::Missing(ServiceMissing::Profile,
                                  m_texts.Say(ServiceText::NoSuchProfile, {std::to_wstring(profile)}));
  }
  Profile shown;
  shown.profile = profile;
  m_store.DbGetProfileName(profile, shown.name);
  int error = 0;
  const ExportResult written = ::ExportProfile(m_store, path, profile, Profiles().DisplayName(shown), &error, existing);
  if (saveError != nullptr) *saveError = error;
  switch (written) {
    case ExportResult::Saved:
      return ServiceResult::Done(profile);
    case ExportResult::SaveFailed:
      return ServiceResult::Fail(ServiceOutcome::StoreFailed, SaveFailureMessage(error, m_texts.shown));
    default:
      return StoreRefusal(m_store, m_texts);
  }
}
