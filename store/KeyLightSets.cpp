#include "store/KeyLightSets.h"

#include "model/LightRows.h"
#include "store/SQLiteAutoTransaction.h"
#include "store/SQLiteStatement.h"
#include "store/SettingsStore.h"

namespace {

constexpr int kSqliteOk = 0;
constexpr int kSqliteDone = 101;

}  // namespace

int ListSchemeKeyLights(SettingsStore& store, int scheme, std::vector<KeyLight>& list) {
  const std::size_t before = list.size();
  store.DbListKeyLights(kUserKeyLightId + scheme, list);
  if (scheme != 0 && list.size() == before) store.DbListKeyLights(kUserKeyLightId, list);
  return static_cast<int>(list.size() - before);
}

int ReplaceKeyLightSet(SettingsStore& store, int lightId, std::vector<KeyLight>& list) {
  const int count = static_cast<int>(list.size());
  bool stored = false;
  {
    SQLiteAutoTransaction transaction(&store);
    bool ok = !transaction.Failed();
    if (ok) {
      SQLiteStatement remove;
      ok = store.Prepare(remove, "DELETE FROM t_key_light_data WHERE light_id = ?") == kSqliteOk &&
           remove.BindInt(1, lightId) == kSqliteOk && remove.Step() == kSqliteDone;
    }
    // An empty set is stored as no rows at all.
    ok = ok && (list.empty() || store.DbAddKeyLights(list) == count);
    if (!ok) transaction.Fail();
    stored = transaction.End() && ok;
  }
  list.clear();
  return stored ? count : 0;
}
