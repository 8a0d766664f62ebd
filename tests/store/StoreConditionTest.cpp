// The settings file as other programs and the file system leave it: held
// by another connection, in a folder that cannot be written, replaced by a
// folder or a named pipe, made by a newer program, with its columns in
// another order.  The store says what it found and reads what it can.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "tests/common/HeldDatabase.h"
#include "StoreTestSupport.h"
#include "store/Schema.h"
#include "store/SettingsStore.h"

namespace {

// Runs SQL on the file through a connection of its own.
void RawExec(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error != nullptr ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// A store file holding one profile named "Mine".
void MakeFileWithProfile(const StoreFolder& folder) {
  SettingsStore store;
  ASSERT_TRUE(store.Open(folder.WideFolder(), kKeyboard));
  ASSERT_GT(store.DbAddProfile({0, L"Mine", L"", 0, 0}), 0);
  ASSERT_TRUE(store.Close());
}

std::vector<std::wstring> ProfileNames(SettingsStore& store) {
  std::vector<Profile> profiles;
  store.DbListProfiles(profiles);
  std::vector<std::wstring> names;
  for (const Profile& p : profiles) names.push_back(p.name);
  return names;
}

TEST(StoreCondition, AFileHeldByAnotherProgramIsReadOnlyUntilItLetsGo) {
  struct Case {
    const char* journalMode;
    // In WAL mode a held write lock still lets readers read; in the
    // rollback journal's mode an exclusive lock keeps them out too.
    bool readableWhileHeld;
  };
  for (const Case& c : {Case{"WAL", true}, Case{"DELETE", false}}) {
    SCOPED_TRACE(c.journalMode);
    StoreFolder folder;
    MakeFileWithProfile(folder);
    HeldDatabase other(folder.DatabaseFile(), c.journalMode);
    ASSERT_TRUE(other.Held());

    SettingsStore store;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(store.Open(folder.WideFolder(), kKeyboard));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(store.Condition().trouble, StoreTrouble::InUse);
    EXPECT_FALSE(store.Condition().reason.empty());
    EXPECT_FALSE(store.IsWritable());
    const std::vector<std::wstring> whileHeld = ProfileNames(store);
    EXPECT_EQ(whileHeld, c.readableWhileHeld ? std::vector<std::wstring>{L"Mine"} : std::vector<std::wstring>{});
    // A change fails at once instead of waiting for the lock.
    testing::internal::CaptureStderr();
    EXPECT_EQ(store.DbAddProfile({0, L"Lost", L"", 0, 0}), 0);
    EXPECT_FALSE(store.RetryWritable());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(store.Condition().trouble, StoreTrouble::InUse);

    other.Release();
    EXPECT_TRUE(store.RetryWritable());
    EXPECT_EQ(store.Condition().trouble, StoreTrouble::None);
    EXPECT_GT(store.DbAddProfile({0, L"Kept", L"", 0, 0}), 0);
    EXPECT_EQ(ProfileNames(store), (std::vector<std::wstring>{L"Mine", L"Kept"}));
  }
}

TEST(StoreCondition, AFolderOrANamedPipeInPlaceOfTheFileIsNamedAndLeftAlone) {
  struct Case {
    const char* what;
    int (*make)(const char* path);
    const char* reason;
  };
  const Case cases[] = {
      {"folder", [](const char* path) { return ::mkdir(path, 0700); }, "it is a folder"},
      {"named pipe", [](const char* path) { return ::mkfifo(path, 0600); }, "it is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreFolder folder;
    ASSERT_EQ(c.make(folder.DatabaseFile().c_str()), 0);
    struct stat before {};
    ASSERT_EQ(::stat(folder.DatabaseFile().c_str(), &before), 0);
    SettingsStore store;
    testing::internal::CaptureStderr();
    // Apart, so that an open that waits on the pipe fails the test instead
    // of hanging it.
    auto open = std::async(std::launch::async, [&] { return store.Open(folder.WideFolder(), kKeyboard); });
    if (open.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "the open blocked";
      const int writer = ::open(folder.DatabaseFile().c_str(), O_RDWR | O_NONBLOCK);
      open.wait();
      if (writer >= 0) ::close(writer);
    }
    EXPECT_FALSE(open.get());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(store.Condition().trouble, StoreTrouble::CannotOpen);
    EXPECT_EQ(store.Condition().reason, c.reason);
    EXPECT_EQ(store.DbAddProfile({0, L"Lost", L"", 0, 0}), 0);
    struct stat after {};
    ASSERT_EQ(::stat(folder.DatabaseFile().c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(FilesIn(folder.Path("db")).size(), 1u) << "nothing was made beside it";
  }
}

// A folder the user may not write: the file is shown, nothing is written.
// Run in a child that is no superuser, who could write anyway.
TEST(StoreCondition, AFileInAFolderThatCannotBeWrittenIsReadOnly) {
  StoreFolder folder;
  MakeFileWithProfile(folder);
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(folder.DatabaseFile().c_str(), 0644), 0);
  ASSERT_EQ(::chmod((folder.Path("db")).c_str(), 0555), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
    SettingsStore store;
    if (!store.Open(folder.WideFolder(), kKeyboard)) ::_exit(11);
    if (store.Condition().trouble != StoreTrouble::ReadOnly || store.IsWritable()) ::_exit(12);
    if (ProfileNames(store) != std::vector<std::wstring>{L"Mine"}) ::_exit(13);
    if (store.DbAddProfile({0, L"Lost", L"", 0, 0}) != 0) ::_exit(14);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::chmod((folder.Path("db")).c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10 no other user, 11 not opened, 12 not read-only, 13 not read, 14 written";
  EXPECT_EQ(FilesIn(folder.Path("db")), std::vector<std::string>{"Kestrel K87_data_v1.db"});
}

TEST(StoreCondition, TheSchemaVersionIsStoredAndANewerFileIsOnlyRead) {
  StoreFolder folder;
  MakeFileWithProfile(folder);
  {
    SettingsStore store;
    ASSERT_TRUE(store.Open(folder.WideFolder(), kKeyboard));
    EXPECT_EQ(Scalar(store, "PRAGMA user_version"), std::to_string(SettingsStore::kSchemaVersion));
    EXPECT_TRUE(store.IsWritable());
  }
  // A file of an earlier build carries no number; it gets it.
  RawExec(folder.DatabaseFile(), "PRAGMA user_version = 0");
  {
    SettingsStore store;
    ASSERT_TRUE(store.Open(folder.WideFolder(), kKeyboard));
    EXPECT_EQ(store.Condition().trouble, StoreTrouble::None);
    EXPECT_EQ(Scalar(store, "PRAGMA user_version"), std::to_string(SettingsStore::kSchemaVersion));
  }
  // A newer program's file with a column this one does not fill.
  RawExec(folder.DatabaseFile(),
          "ALTER TABLE t_profile_data ADD COLUMN colour INTEGER NOT NULL DEFAULT 0; PRAGMA user_version = " +
              std::to_string(SettingsStore::kSchemaVersion + 1));
  SettingsStore store;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(store.Open(folder.WideFolder(), kKeyboard));
  EXPECT_EQ(store.Condition().trouble, StoreTrouble::Newer);
  EXPECT_FALSE(store.IsWritable());
  EXPECT_EQ(ProfileNames(store), std::vector<std::wstring>{L"Mine"});
  EXPECT_EQ(store.DbAddProfile({0, L"Lost", L"", 0, 0}), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Scalar(store, "PRAGMA user_version"), std::to_string(SettingsStore::kSchemaVersion + 1));
  EXPECT_EQ(Scalar(store, "SELECT count(*) FROM t_profile_data"), "1");
}

TEST(StoreCondition, ColumnsInAnotherOrderReadTheSame) {
  StoreFolder folder;
  // The tables as the schema makes them, except two whose columns stand in
  // another order.
  std::string sql =
      "CREATE TABLE t_profile_data(type INTEGER, app TEXT, name TEXT, status INTEGER, "
      "profile INTEGER PRIMARY KEY AUTOINCREMENT);"
      "CREATE TABLE t_macro_data(name TEXT, link_count INTEGER, delay_time INTEGER, delay_type INTEGER, "
      "play_times INTEGER, macro_id INTEGER PRIMARY KEY AUTOINCREMENT);";
  for (const char* statement : kSchemaStatements) {
    const std::string text = statement;
    if (text.find("TABLE IF NOT EXISTS t_profile_data(") != std::string::npos ||
        text.find("TABLE IF NOT EXISTS t_macro_data(") != std::string::npos) {
      continue;
    }
    sql += text;
  }
  sql +=
      "INSERT INTO t_profile_data(profile, name, status, app, type) VALUES (7, 'Seven', 1, 'app', 0);"
      "INSERT INTO t_macro_data(macro_id, play_times, delay_type, delay_time, link_count, name) "
      "VALUES (4, 3, 2, 150, 0, 'Four');"
      "PRAGMA user_version = 1;";
  RawExec(folder.DatabaseFile(), sql);

  SettingsStore store;
  ASSERT_TRUE(store.Open(folder.WideFolder(), kKeyboard));
  std::vector<Profile> profiles;
  ASSERT_EQ(store.DbListProfiles(profiles), 1);
  EXPECT_EQ(profiles[0].profile, 7);
  EXPECT_EQ(profiles[0].name, L"Seven");
  EXPECT_EQ(profiles[0].status, 1);
  EXPECT_EQ(profiles[0].app, L"app");
  Macro macro;
  ASSERT_TRUE(store.DbGetMacro(4, macro));
  EXPECT_EQ(macro.name, L"Four");
  EXPECT_EQ(macro.play_times, 3);
  EXPECT_EQ(macro.delay_type, 2);
  EXPECT_EQ(macro.delay_time, 150);
}

}  // namespace
