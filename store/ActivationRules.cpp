#include "store/ActivationRules.h"

#include <cwctype>

#include "model/NameRules.h"
#include "platform/TextConvert.h"
#include "store/SQLiteAutoTransaction.h"
#include "store/SQLiteStatement.h"
#include "store/SettingsStore.h"

namespace {

constexpr int kSqliteOk = 0;
constexpr int kSqliteRow = 100;
constexpr int kSqliteDone = 101;

constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS t_profile_app(rule_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "profile INTEGER NOT NULL, app_id TEXT NOT NULL UNIQUE, enabled INTEGER NOT NULL DEFAULT 1);",
    "CREATE INDEX IF NOT EXISTS profileappindex ON t_profile_app(profile);",
    "CREATE TABLE IF NOT EXISTS t_profile_app_default(slot INTEGER PRIMARY KEY CHECK(slot = 1), "
    "profile INTEGER NOT NULL);",
    // TEMP: the trigger belongs to this connection and leaves the file's
    // schema alone, so an older program's deletes never fail on it.
    "CREATE TEMP TRIGGER IF NOT EXISTS kestrel_profile_app_delete AFTER DELETE ON t_profile_data BEGIN "
    "DELETE FROM t_profile_app WHERE profile = old.profile; "
    "DELETE FROM t_profile_app_default WHERE profile = old.profile; END;",
};

// Binds the values in order from index 1; false at the first refusal.
bool Bind(SQLiteStatement& statement, std::initializer_list<SqlArg> args) {
  int index = 1;
  for (const SqlArg& arg : args) {
    if (arg.BindTo(statement, index++) != kSqliteOk) return false;
  }
  return true;
}

// Runs a statement that returns no rows; false when it failed.
bool Run(SettingsStore& store, const char* sql, std::initializer_list<SqlArg> args) {
  SQLiteStatement statement;
  return store.Prepare(statement, sql) == kSqliteOk && Bind(statement, args) && statement.Step() == kSqliteDone;
}

std::vector<ActivationRule> Rules(SettingsStore& store, const char* sql, std::initializer_list<SqlArg> args) {
  std::vector<ActivationRule> rules;
  SQLiteStatement query;
  if (store.Prepare(query, sql) != kSqliteOk || !Bind(query, args)) return rules;
  while (query.Step() == kSqliteRow) {
    rules.push_back({query.ColumnInt(0), query.ColumnInt(1), query.ColumnWide(2), query.ColumnInt(3) != 0});
  }
  return rules;
}

// Only rules of profiles that exist: another program may have deleted one
// without this connection's trigger.
constexpr const char* kListSql =
    "SELECT a.rule_id, a.profile, a.app_id, a.enabled FROM t_profile_app a "
    "JOIN t_profile_data p ON p.profile = a.profile ORDER BY a.profile, a.app_id";
constexpr const char* kListOfSql =
    "SELECT a.rule_id, a.profile, a.app_id, a.enabled FROM t_profile_app a "
    "JOIN t_profile_data p ON p.profile = a.profile WHERE a.profile = ? ORDER BY a.app_id";

RuleResult Finish(SQLiteAutoTransaction& transaction, RuleResult result) {
  const bool committed = transaction.End();
  if (result.Ok() && !committed) return RuleResult::Failed();
  return result;
}

}  // namespace

ActivationRules::ActivationRules(SettingsStore& store) : m_store(store) { Attach(); }

bool ActivationRules::Attach() {
  if (!m_store.IsOpen()) return false;
  bool ok = true;
  for (const char* sql : kSchema) ok = m_store.Exec(sql) == kSqliteOk && ok;
  return ok;
}

std::wstring ActivationRules::Tidy(const std::wstring& application) {
  size_t first = 0;
  size_t last = application.size();
  while (first < last && std::iswspace(application[first])) ++first;
  while (last > first && std::iswspace(application[last - 1])) --last;
  return application.substr(first, last - first);
}

ApplicationProblem ActivationRules::Check(const std::wstring& application) {
  if (application.empty()) return ApplicationProblem::Empty;
  if (HasControlCharacter(application)) return ApplicationProblem::ControlCharacter;
  if (application.size() > static_cast<size_t>(kMaxApplicationIdLength)) return ApplicationProblem::TooLong;
  return ApplicationProblem::None;
}

RuleResult ActivationRules::Refusal(ApplicationProblem problem) {
  switch (problem) {
    case ApplicationProblem::None: return RuleResult::Done();
    case ApplicationProblem::Empty: return RuleResult::Refused(kApplicationEmptyText, kActivationTitleText);
    case ApplicationProblem::TooLong: return RuleResult::Refused(kApplicationTooLongText, kActivationTitleText);
    case ApplicationProblem::ControlCharacter: break;
  }
  return RuleResult::Refused(kApplicationCharactersText, kActivationTitleText);
}

bool ActivationRules::ProfileExists(int profile) {
  std::wstring name;
  return profile > 0 && m_store.DbGetProfileName(profile, name);
}

bool ActivationRules::AttachWhereKept(SettingsStore& store) {
  if (!store.IsOpen()) return false;
  {
    SQLiteStatement query;
    if (store.Prepare(query, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 't_profile_app'") !=
            kSqliteOk ||
        query.Step() != kSqliteRow) {
      return false;
    }
  }
  return ActivationRules(store).Attach();
}

std::vector<ActivationRule> ActivationRules::List() { return Rules(m_store, kListSql, {}); }

std::vector<ActivationRule> ActivationRules::ListOf(int profile) { return Rules(m_store, kListOfSql, {profile}); }

RuleResult ActivationRules::Add(int profile, const std::wstring& application, bool enabled) {
  const std::wstring tidy = Tidy(application);
  if (const ApplicationProblem problem = Check(tidy); problem != ApplicationProblem::None) return Refusal(problem);
  // The owner of the program is checked in the transaction that adds the
  // rule, so a second program cannot give it to another profile between.
  SQLiteAutoTransaction transaction(&m_store);
  if (transaction.Failed()) return RuleResult::Failed();
  if (!ProfileExists(profile)) return Finish(transaction, RuleResult::NotFound());
  for (const ActivationRule& rule : Rules(m_store, kListSql, {})) {
    if (rule.application != tidy) continue;
    if (rule.profile != profile) {
      return Finish(transaction, RuleResult::Refused(kApplicationTakenText, kActivationTitleText));
    }
    if (!Run(m_store, "UPDATE t_profile_app SET enabled = ? WHERE rule_id = ?", {enabled ? 1 : 0, rule.rule})) {
      transaction.Fail();
      return Finish(transaction, RuleResult::Failed());
    }
    return Finish(transaction, RuleResult::Done(rule.rule));
  }
  // A rule left by a profile deleted elsewhere would hold the name.
  if (!Run(m_store, "DELETE FROM t_profile_app WHERE app_id = ?", {tidy}) ||
      !Run(m_store, "INSERT INTO t_profile_app(profile, app_id, enabled) VALUES(?, ?, ?)",
           {profile, tidy, enabled ? 1 : 0})) {
    transaction.Fail();
    return Finish(transaction, RuleResult::Failed());
  }
  return Finish(transaction, RuleResult::Done(static_cast<int>(m_store.LastInsertRowId())));
}

RuleResult ActivationRules::Remove(int profile, const std::wstring& application) {
  SQLiteAutoTransaction transaction(&m_store);
  if (transaction.Failed()) return RuleResult::Failed();
  const std::wstring tidy = Tidy(application);
  for (const ActivationRule& rule : Rules(m_store, kListOfSql, {profile})) {
    if (rule.application != tidy) continue;
    if (!Run(m_store, "DELETE FROM t_profile_app WHERE rule_id = ?", {rule.rule})) {
      transaction.Fail();
      return Finish(transaction, RuleResult::Failed());
    }
    return Finish(transaction, RuleResult::Done(rule.rule));
  }
  return Finish(transaction, RuleResult::NotFound());
}

RuleResult ActivationRules::SetEnabled(int profile, const std::wstring& application, bool enabled) {
  SQLiteAutoTransaction transaction(&m_store);
  if (transaction.Failed()) return RuleResult::Failed();
  const std::wstring tidy = Tidy(application);
  for (const ActivationRule& rule : Rules(m_store, kListOfSql, {profile})) {
    if (rule.application != tidy) continue;
    if (!Run(m_store, "UPDATE t_profile_app SET enabled = ? WHERE rule_id = ?", {enabled ? 1 : 0, rule.rule})) {
      transaction.Fail();
      return Finish(transaction, RuleResult::Failed());
    }
    return Finish(transaction, RuleResult::Done(rule.rule));
  }
  return Finish(transaction, RuleResult::NotFound());
}

int ActivationRules::DefaultProfile() {
  SQLiteStatement query;
  if (m_store.Prepare(query,
                      "SELECT d.profile FROM t_profile_app_default d JOIN t_profile_data p ON p.profile = d.profile "
                      "WHERE d.slot = 1") != kSqliteOk ||
      query.Step() != kSqliteRow) {
    return 0;
  }
  return query.ColumnInt(0);
}

RuleResult ActivationRules::SetDefaultProfile(int profile) {
  SQLiteAutoTransaction transaction(&m_store);
  if (transaction.Failed()) return RuleResult::Failed();
  if (profile != 0 && !ProfileExists(profile)) return Finish(transaction, RuleResult::NotFound());
  const bool ok = profile == 0
                      ? Run(m_store, "DELETE FROM t_profile_app_default", {})
                      : Run(m_store, "INSERT OR REPLACE INTO t_profile_app_default(slot, profile) VALUES(1, ?)",
                            {profile});
  if (!ok) transaction.Fail();
  return Finish(transaction, ok ? RuleResult::Done(profile) : RuleResult::Failed());
}

ActivationChoice ActivationRules::ChoiceFor(const std::wstring& application) {
  if (!application.empty()) {
    for (const ActivationRule& rule : Rules(m_store,
                                            "SELECT a.rule_id, a.profile, a.app_id, a.enabled FROM t_profile_app a "
                                            "JOIN t_profile_data p ON p.profile = a.profile WHERE a.app_id = ?",
                                            {application})) {
      if (rule.enabled) return {rule.profile, true, rule.application};
    }
  }
  return {DefaultProfile(), false, {}};
}

bool ActivationRules::AnySet() {
  for (const ActivationRule& rule : List()) {
    if (rule.enabled) return true;
  }
  return DefaultProfile() != 0;
}
