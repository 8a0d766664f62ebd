#pragma once
// The settings database of the current keyboard: one SQLite file per
// keyboard model, "<keyboard name>_data_v1.db" in the "db" folder of the
// user data folder.  One process-wide object (Instance()); further objects
// may be made for a second connection to a file.
//
// Record operations never report errors to the caller beyond their results
// (false, 0, an empty list).  A failed open, a damaged file or a full disk is
// reported once on stderr with the path and SQLite's message; a damaged file
// is moved aside ("<file>.corrupt-<time>") and a fresh one created.  What
// the user must hear of the file after an open (held by another program,
// not writable, no file at all, moved aside, made by a newer program) is in
// Condition(); a file that can be read but not written is opened read-only,
// so that no write waits for a lock that is not let go.
//
// The file carries the version of its tables in PRAGMA user_version
// (kSchemaVersion; files of older builds carry 0 and get it on their first
// writable open).  Rows are read by column name, so a file whose columns
// stand in another order reads the same.
//
// The whole file is checked for damage only when it may be damaged: when a
// process that had it open ended without closing it (each open connection
// holds a locked marker file "<file>.open-<pid>-<n>" beside it, removed on
// close; a marker nobody holds locked was left by a process that died), or
// when asked (CheckWhole).  Opening a file that was closed cleanly thus
// costs the same whatever its size.
//
// The file is kept in WAL mode with synchronous=NORMAL, every batch and
// every pair of statements that belong together runs in one transaction that
// is rolled back on failure, and a busy timeout lets a second process use the
// same file.
//
// Thread rules: any thread.  Every operation holds the store's recursive lock
// for its whole run, so operations of the UI thread and the worker never
// interleave; a list is read completely before the caller sees it.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/Records.h"
#include "store/SQLiteDB.h"
#include "store/SQLiteStatement.h"
#include "store/SqlArg.h"

// What stands in the way of the settings file after an open.
enum class StoreTrouble {
  None,
  // Another program holds the file locked: it is read (when the lock lets
  // it) and nothing is written until RetryWritable finds it free.
  InUse,
  // The file or its folder may not be written: read-only.
  ReadOnly,
  // No settings file can be used there: a folder or a named pipe stands in
  // its place, or none can be made; the run has no stored settings.
  CannotOpen,
  // The file was damaged; it was kept aside (keptAs) and a fresh one made.
  MovedAside,
  // Made by a newer program (a higher schema version): read-only, so that
  // nothing this program does not know of is lost.
  Newer,
};

struct StoreCondition {
  StoreTrouble trouble = StoreTrouble::None;
  std::string reason;  // the system's or SQLite's words, for the message
  std::string keptAs;  // MovedAside: where the damaged file is now
};

class SettingsStore {
 public:
  // The version of the tables this program makes and knows.
  static constexpr int kSchemaVersion = 1;

  SettingsStore();
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // The process-wide store, created on first use.
  static SettingsStore& Instance();

  // The database file of a keyboard: folder (the user data folder, with or
  // without a trailing '/') + "db/<keyboard name>_data_v1.db", the name
  // made safe first (SafeFileName).
  static std::wstring DatabasePath(const std::wstring& folder, const std::wstring& keyboardName);
  // A name from config.xml as part of a file name: separators ('/', '\')
  // and control characters become '_', and no ".." is left, so the name
  // can never lead out of the folder.  Ordinary names stay as they are.
  static std::wstring SafeFileName(const std::wstring& name);

  // Opens or creates the keyboard's database; a new file gets the schema.
  // Opening the file that is already open keeps the connection.
  bool Open(const std::wstring& folder, const std::wstring& keyboardName);
  // True when the connection was closed or there was none.
  bool Close();
  // Deletes the keyboard's database file with its WAL files (closing the
  // connection first when it is that file).
  void Delete(const std::wstring& folder, const std::wstring& keyboardName);
  bool IsOpen() const;
  // Whether the open file takes writes (false when closed or read-only).
  bool IsWritable() const;
  // What the last Open found in the way (None when all is well).
  StoreCondition Condition() const;
  // After InUse: opens the file again when the other program has let go.
  // True when it is writable now.  Waits for no lock.
  bool RetryWritable();
  // Whether the last Open checked the whole file (it found a marker left
  // by a process that ended without closing the file).
  bool LastOpenChecked() const;
  // Checks the whole open file for damage: true when it is sound; false
  // with what is wrong in `problem` (or why it could not be checked).
  bool CheckWhole(std::string& problem);
  // The UTF-8 path of the file last opened.
  std::string Path() const;

  // For crash tests: called, in the calling thread, before every statement
  // the record operations run to change the file and before every commit,
  // so a test can end the process at each write in turn.  Empty (the
  // default) for none.  Not for use outside tests.
  static void SetWriteHook(std::function<void()> hook);

  // 21 (misuse) without a connection or without text.
  int Exec(const char* sql);
  int Prepare(SQLiteStatement& statement, const char* sql, int length = -1);
  // -1 without a connection.
  std::int64_t LastInsertRowId();

  // Profiles.
  int DbAddProfile(const Profile& profile);
  bool DbRemoveProfile(int profile);
  bool DbRenameProfile(int profile, const std::wstring& name);
  bool DbGetProfileName(int profile, std::wstring& name);
  int DbListProfiles(std::vector<Profile>& list);
  bool DbSetCurrentProfile(int profile);
  int DbGetCurrentProfile();

  // The default rows of t_configdata that are missing, in one transaction.
  bool DbWriteDefaultSettings();
  int DbCountSettings();
  // A program-wide value of t_configdata (a row without a profile): its
  // text, or nothing when no row holds `key` (SettingsStoreConfig.cpp).
  std::optional<std::wstring> DbGetConfigValue(const std::wstring& key);
  // Replaces every row of `key` with one holding `value`, in one transaction.
  bool DbSetConfigValue(const std::wstring& key, const std::wstring& value);

  // Key assignments.
  int DbSaveKeyAssignment(const KeyAssignment& assignment);
  bool DbGetKeyAssignment(int profile, int fnLayer, int keyCode, KeyAssignment& assignment);
  int DbListKeyAssignments(int profile, int fnLayer, std::vector<KeyAssignment>& list);
  bool DbRenameMacroAssignments(int macroId, const std::wstring& name);
  bool DbDeleteProfileAssignments(int profile);
  int DbAddKeyOtherData(const std::wstring& desc, const std::wstring& param, int type);
  bool DbGetKeyOtherData(int id, KeyOtherData& data);

  // Lighting.
  int DbCountLights(int profile);
  int DbAddLight(const LightSetting& light);
  bool DbUpdateLight(int profile, int mode, const LightSetting& light);
  bool DbSetCurrentLight(int profile, int mode);
  int DbGetCurrentLightMode(int profile);
  bool DbGetLight(int profile, int mode, LightSetting& light);
  int DbListLights(int profile, std::vector<LightSetting>& list);
  // Consumes the list; the number of rows stored (all of them or, when the
  // batch was rolled back, 0).
  int DbAddKeyLights(std::vector<KeyLight>& list);
  bool DbDeleteKeyLights();
  int DbListKeyLights(int lightId, std::vector<KeyLight>& list);
  // DbDeleteKeyLights and DbAddKeyLights in one transaction: the user's
  // per-key colours are replaced completely or kept as they were.
  int DbReplaceKeyLights(std::vector<KeyLight>& list);

  // Music-light layers (profile 1, layer 1).
  int DbCountMusicLayers();
  int DbAddMusicLayer(const std::wstring& name, int foremode);
  bool DbGetMusicLayer(int layerId, MusicLayer& layer);
  bool DbUpdateMusicLayer(const MusicLayer& layer);
  bool DbSelectMusicLayer();
  int DbGetSelectedMusicLayer();

  // Macros.
  int DbAddMacro(const std::wstring& name);
  int DbInsertMacro(const Macro& macro);
  bool DbRenameMacro(int macroId, const std::wstring& name);
  bool DbUpdateMacroPlayback(const Macro& macro);
  bool DbDeleteMacro(int macroId);
  int DbGetMacroPlayTimes(int macroId);
  bool DbGetMacro(int macroId, Macro& macro);
  int DbListMacros(std::vector<Macro>& list);
  int DbAddMacroEvent(const MacroEvent& event);
  // Consumes the list; true when every event was stored.
  bool DbAddMacroEvents(std::vector<MacroEvent>& list);
  int DbListMacroEvents(int macroId, std::vector<MacroEvent>& list);
  bool DbDeleteMacroEvents(int macroId);
  int DbCountMacroKeyEvents(int macroId);
  // DbDeleteMacroEvents and DbAddMacroEvents in one transaction.
  bool DbReplaceMacroEvents(int macroId, std::vector<MacroEvent>& list);

 private:
  friend class SQLiteAutoTransaction;

  // Transactions (see SQLiteAutoTransaction).
  std::recursive_mutex& Lock() { return m_lock; }
  bool BeginTransaction();
  bool EndTransaction();
  void FailTransaction();
  bool TransactionFailed() const;

  // Runs one statement that returns no rows; true when its step ended in
  // 0, 100 or 101.
  bool Change(const char* sql, std::initializer_list<SqlArg> args);
  // Runs a prepared INSERT again with new values (a batch prepares its
  // statement once); true when it stored the row.
  bool InsertAgain(SQLiteStatement& statement, std::initializer_list<SqlArg> args);
  // Runs an INSERT; the new row id, or 0.
  int Insert(const char* sql, std::initializer_list<SqlArg> args);
  // Prepares and binds; the result code (a failure is noted).
  int PrepareBound(SQLiteStatement& statement, const char* sql, std::initializer_list<SqlArg> args);
  // Steps through the rows, calling `row` for each; true when the query ran
  // to its end.
  bool Query(const char* sql, std::initializer_list<SqlArg> args,
             const std::function<void(const SQLiteStatement&)>& row);
  // The first column of the first row as an int, or 0.
  int QueryInt(const char* sql, std::initializer_list<SqlArg> args);
  bool AddKeyLightRows(std::vector<KeyLight>& list);
  bool AddMacroEventRows(std::vector<MacroEvent>& list);

  // Notes a failed SQLite call: marks the running transaction failed and
  // reports what the user must know about (a full disk, damage, I/O) once.
  void NoteResult(int rc);
  void Report(const std::string& what);
  static void BeforeWrite();

  // Opening.
  bool OpenPath();
  bool OpenReadOnly();
  // Leaves the connection closed with `trouble` noted; false.
  bool Refuse(StoreTrouble trouble, const std::string& reason);
  // Another program holds the lock: noted, and the file opened read-only.
  bool HeldByAnother();
  bool OpenExisting();
  void AddLookupIndexes();
  // What every connection, the window's and kestrelctl's alike, adds to a
  // file it has just opened: the lookup indexes, and where the file keeps
  // activation rules the trigger that takes a deleted profile's rules
  // along (a connection's own, so it is made on every open, not only where
  // the rules are looked at).
  void SetUpConnection();
  bool CreateNew();
  bool Configure();
  bool CreateSchema();
  // The integrity check's verdict: empty when the file is sound, otherwise
  // what is wrong with it.
  std::string CheckIntegrity(int& rc);
  bool IsDamageCode(int rc) const;
  bool MoveAside(const std::string& why);
  void CloseConnection();
  // The open marker: true when a marker of a process that is gone was
  // found (and removed); then ours is made and locked.
  bool TakeOpenMarker();
  void DropOpenMarker();

  mutable std::recursive_mutex m_lock;
  int m_markerFd = -1;
  std::string m_markerPath;
  bool m_lastOpenChecked = false;
  SQLiteDB m_connection;
  std::string m_path;
  bool m_opened = false;
  bool m_writable = false;
  // How long an open waits for another connection's lock.
  int m_openBusyMs = 1000;
  StoreCondition m_condition;
  int m_configureResult = 0;
  int m_transactionDepth = 0;
  bool m_transactionFailed = false;
  std::set<int> m_reported;
};
