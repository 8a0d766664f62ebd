// The program-wide values of t_configdata that the program reads back.
#include "store/SQLiteAutoTransaction.h"
#include "store/SettingsStore.h"

std::optional<std::wstring> SettingsStore::DbGetConfigValue(const std::wstring& key) {
  std::optional<std::wstring> value;
  Query("SELECT value FROM t_configdata WHERE key = ? ORDER BY config_id DESC LIMIT 1", {key},
        [&](const SQLiteStatement& row) { value = row.ColumnWide(0); });
  return value;
}

bool SettingsStore::DbSetConfigValue(const std::wstring& key, const std::wstring& value) {
  // The delete and the insert go together: a failed insert must not leave
  // the value missing, which would read as its default.
  SQLiteAutoTransaction transaction(this);
  if (transaction.Failed()) return false;
  if (!Change("DELETE FROM t_configdata WHERE key = ?", {key})) return false;
  if (!Change("INSERT INTO t_configdata(profile, key, value) VALUES (?, ?, ?);", {nullptr, key, value})) return false;
  return transaction.End();
}
