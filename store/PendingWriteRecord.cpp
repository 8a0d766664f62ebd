#include "store/PendingWriteRecord.h"

#include <string>

#include "store/SQLiteStatement.h"
#include "store/SettingsStore.h"

namespace {

constexpr int kSqliteOk = 0;
constexpr int kSqliteRow = 100;
constexpr int kSqliteDone = 101;

// The kinds are the codes of the writes that carry them (DeviceTask).
constexpr int kKeys = 6;
constexpr int kLighting = 7;
constexpr int kKeyLights = 8;

struct Trigger {
  const char* name;
  const char* event;  // what fires it, with its condition
  int kind;
};

// What the keyboard holds of each kind.  A profile, a light row or a
// colour set made for the first time changes nothing the keyboard was
// given, and the current profile or light mode counts as changed only when
// the one that was current stops being so: a fresh store sets its first
// ones without taking one away.
constexpr Trigger kTriggers[] = {
    {"kestrel_pending_key_insert", "AFTER INSERT ON t_key_macro_data", kKeys},
    {"kestrel_pending_key_update", "AFTER UPDATE ON t_key_macro_data", kKeys},
    {"kestrel_pending_key_delete", "AFTER DELETE ON t_key_macro_data", kKeys},
    {"kestrel_pending_event_insert", "AFTER INSERT ON t_macrorecord", kKeys},
    {"kestrel_pending_event_update", "AFTER UPDATE ON t_macrorecord", kKeys},
    {"kestrel_pending_event_delete", "AFTER DELETE ON t_macrorecord", kKeys},
    {"kestrel_pending_macro_update", "AFTER UPDATE OF play_times, delay_type, delay_time ON t_macro_data", kKeys},
    {"kestrel_pending_macro_delete", "AFTER DELETE ON t_macro_data", kKeys},
    {"kestrel_pending_profile_switch",
     "AFTER UPDATE OF status ON t_profile_data WHEN old.status = 1 AND new.status IS NOT 1", kKeys},
    {"kestrel_pending_profile_delete", "AFTER DELETE ON t_profile_data WHEN old.status = 1", kKeys},
    {"kestrel_pending_light_update",
     "AFTER UPDATE OF mode, brightness, speed, direction, colorful, colorindex, color_value, config_func "
     "ON t_light_data",
     kLighting},
    {"kestrel_pending_light_switch",
     "AFTER UPDATE OF status ON t_light_data WHEN old.status = 1 AND new.status IS NOT 1", kLighting},
    {"kestrel_pending_colour_insert", "AFTER INSERT ON t_key_light_data", kKeyLights},
    {"kestrel_pending_colour_update", "AFTER UPDATE ON t_key_light_data", kKeyLights},
    {"kestrel_pending_colour_delete", "AFTER DELETE ON t_key_light_data", kKeyLights},
};

std::string TriggerSql(const Trigger& trigger) {
  const std::string kind = std::to_string(trigger.kind);
  return std::string("CREATE TEMP TRIGGER IF NOT EXISTS ") + trigger.name + " " + trigger.event +
         " BEGIN INSERT OR REPLACE INTO t_pending_write(kind, mark) VALUES(" + kind +
         ", COALESCE((SELECT mark FROM t_pending_write WHERE kind = " + kind + "), 0) + 1); END;";
}

}  // namespace

namespace PendingWriteRecord {

bool Attach(SettingsStore& store) {
  if (!store.IsOpen()) return false;
  bool ok = store.Exec("CREATE TABLE IF NOT EXISTS t_pending_write(kind INTEGER PRIMARY KEY, mark INTEGER);") ==
            kSqliteOk;
  for (const Trigger& trigger : kTriggers) {
    ok = ok && store.Exec(TriggerSql(trigger).c_str()) == kSqliteOk;
  }
  return ok;
}

std::vector<int> Kinds(SettingsStore& store) {
  std::vector<int> kinds;
  SQLiteStatement query;
  if (store.Prepare(query, "SELECT kind FROM t_pending_write ORDER BY kind") != kSqliteOk) return kinds;
  while (query.Step() == kSqliteRow) kinds.push_back(query.ColumnInt(0));
  return kinds;
}

std::int64_t Mark(SettingsStore& store, int kind) {
  SQLiteStatement query;
  if (store.Prepare(query, "SELECT mark FROM t_pending_write WHERE kind = ?") != kSqliteOk ||
      query.BindInt(1, kind) != kSqliteOk || query.Step() != kSqliteRow) {
    return 0;
  }
  return query.ColumnInt(0);
}

bool Raise(SettingsStore& store, int kind) {
  SQLiteStatement raise;
  return store.Prepare(raise,
                       "INSERT OR REPLACE INTO t_pending_write(kind, mark) "
                       "VALUES(?1, COALESCE((SELECT mark FROM t_pending_write WHERE kind = ?1), 0) + 1)") == kSqliteOk &&
         raise.BindInt(1, kind) == kSqliteOk && raise.Step() == kSqliteDone;
}

bool Clear(SettingsStore& store, int kind, std::int64_t mark) {
  SQLiteStatement remove;
  return store.Prepare(remove, "DELETE FROM t_pending_write WHERE kind = ? AND mark <= ?") == kSqliteOk &&
         remove.BindInt(1, kind) == kSqliteOk && remove.BindInt(2, static_cast<int>(mark)) == kSqliteOk &&
         remove.Step() == kSqliteDone;
}

}  // namespace PendingWriteRecord
