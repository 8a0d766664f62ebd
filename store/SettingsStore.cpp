#include "store/SettingsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/TextConvert.h"
#include "store/ActivationRules.h"
#include "store/Schema.h"

namespace {

constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
// How long a statement waits for another connection (the command-line tool,
// a second program) to finish its write before it gives up.
constexpr int kBusyTimeoutMs = 5000;
// While opening, a lock that is not let go within this time is another
// program holding the file: the window must not wait on it.
constexpr int kOpenBusyTimeoutMs = 1000;

bool IsBusyCode(int rc) {
  const int primary = rc & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::string SystemWords(int error) {
  char buffer[256];
  return strerror_r(error, buffer, sizeof buffer);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// A path as an SQLite file URI: the characters a URI gives a meaning to are
// escaped, so that a folder named "a?b#c" is still the folder.
std::string FileUri(const std::string& path, const char* query) {
  std::string uri = "file:";
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  return uri + "?" + query;
}

int ReadUserVersion(sqlite3* handle, int& version) {
  SQLiteStatement statement;
  int rc = statement.Prepare(handle, "PRAGMA user_version", -1);
  if (rc == SQLITE_OK && (rc = statement.Step()) == SQLITE_ROW) {
    version = statement.ColumnInt(0);
    rc = SQLITE_OK;
  }
  return rc;
}

bool IsSuccess(int rc) { return rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE; }

std::function<void()>& WriteHook() {
  static std::function<void()> hook;
  return hook;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::string TimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
  return text;
}

}  // namespace

SettingsStore::SettingsStore() = default;

void SettingsStore::SetWriteHook(std::function<void()> hook) { WriteHook() = std::move(hook); }

void SettingsStore::BeforeWrite() {
  if (WriteHook()) WriteHook()();
}

SettingsStore::~SettingsStore() { Close(); }

SettingsStore& SettingsStore::Instance() {
  static SettingsStore store;
  return store;
}

std::wstring SettingsStore::DatabasePath(const std::wstring& folder, const std::wstring& keyboardName) {
  std::wstring path = folder;
  if (!path.empty() && path.back() != L'/') {
    path += L'/';
  }
  return path + L"db/" + SafeFileName(keyboardName) + L"_data_v1.db";
}

std::wstring SettingsStore::SafeFileName(const std::wstring& name) {
  std::wstring safe;
  safe.reserve(name.size());
  for (const wchar_t c : name) {
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    const bool separator = c == L'/' || c == L'\\';
    // A dot after a dot would make "..".
    const bool secondDot = c == L'.' && !safe.empty() && safe.back() == L'.';
    safe.push_back(control || separator || secondDot ? L'_' : c);
  }
  return safe;
}

bool SettingsStore::Open(const std::wstring& folder, const std::wstring& keyboardName) {
  std::scoped_lock lock(m_lock);
  const std::string path = platform::ToUtf8(DatabasePath(folder, keyboardName));
  if (m_connection.Handle() != nullptr && path == m_path) {
    m_opened = true;
    return true;
  }
  CloseConnection();
  m_path = path;
  m_reported.clear();
  m_lastOpenChecked = false;
  m_condition = {};
  m_opened = OpenPath();
  if (m_opened) SetUpConnection();
  return m_opened;
}

void SettingsStore::SetUpConnection() {
  AddLookupIndexes();
  // A file that cannot be written deletes no profile; one that keeps no
  // rules has none to take along (and gets no tables it did not have).
  if (m_writable) ActivationRules::AttachWhereKept(*this);
}

void SettingsStore::AddLookupIndexes() {
  // Every macro's events are looked up by macro; without this index each
  // lookup reads the whole event table, so listing 10,000 macros took
  // seconds.  It is added beside the schema (whose text other builds
  // share) and is kept by any build that opens the file.  A store that
  // cannot be written is used without it.
  sqlite3_exec(m_connection.Handle(), "CREATE INDEX IF NOT EXISTS macrorecordmacroindex ON t_macrorecord(macro_id);",
               nullptr, nullptr, nullptr);
}

bool SettingsStore::OpenPath() {
  struct stat info {};
  if (::stat(m_path.c_str(), &info) != 0) {
    if (errno != ENOENT) return Refuse(StoreTrouble::CannotOpen, SystemWords(errno));
    if (CreateNew()) return true;
    // CreateNew has said why on stderr; the user hears it from the caller.
    const std::string folder = FolderOf(m_path);
    const std::string reason =
        ::access(folder.c_str(), W_OK | X_OK) != 0 ? SystemWords(errno) : m_connection.ErrorMessage();
    m_condition = {StoreTrouble::CannotOpen, reason, {}};
    return false;
  }
  // SQLite would take a folder or a named pipe for a file it cannot read,
  // or wait on the pipe: neither is touched.
  if (!S_ISREG(info.st_mode)) {
    return Refuse(StoreTrouble::CannotOpen, S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file");
  }
  // The journal files are made beside the file: both must be writable.
  if (::access(m_path.c_str(), R_OK | W_OK) != 0 || ::access(FolderOf(m_path).c_str(), W_OK | X_OK) != 0) {
    m_condition = {StoreTrouble::ReadOnly, SystemWords(errno), {}};
    return OpenReadOnly();
  }
  return OpenExisting();
}

bool SettingsStore::Refuse(StoreTrouble trouble, const std::string& reason) {
  CloseConnection();
  m_condition = {trouble, reason, {}};
  Report("cannot be used: " + reason);
  return false;
}

bool SettingsStore::OpenReadOnly() {
  CloseConnection();
  m_writable = false;
  constexpr int kReadOnlyFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_URI;
  // A file in WAL mode needs its shared-memory file to be read; in a folder
  // that cannot be written it may be missing, and the file is then read as
  // it stands on disk.
  for (const char* query : {"mode=ro", "immutable=1"}) {
    if (m_connection.Open(FileUri(m_path, query), kReadOnlyFlags) != SQLITE_OK) continue;
    // Reads wait for no lock: the window reads on its own thread.
    sqlite3_busy_timeout(m_connection.Handle(), 0);
    int version = 0;
    const int rc = ReadUserVersion(m_connection.Handle(), version);
    // Held exclusively, the file cannot be read now; it is left open so
    // that reads work as soon as the other program lets go.
    if (rc == SQLITE_OK || IsBusyCode(rc)) return true;
    m_connection.Close();
  }
  if (m_condition.trouble == StoreTrouble::None) m_condition.trouble = StoreTrouble::CannotOpen;
  if (m_condition.reason.empty()) m_condition.reason = m_connection.ErrorMessage();
  Report("cannot be read: " + m_connection.ErrorMessage());
  return false;
}

bool SettingsStore::IsWritable() const {
  std::scoped_lock lock(m_lock);
  return m_connection.Handle() != nullptr && m_writable;
}

StoreCondition SettingsStore::Condition() const {
  std::scoped_lock lock(m_lock);
  return m_condition;
}

bool SettingsStore::RetryWritable() {
  std::scoped_lock lock(m_lock);
  if (m_condition.trouble != StoreTrouble::InUse || m_transactionDepth > 0) return IsWritable();
  CloseConnection();
  m_condition = {};
  m_reported.clear();
  // A retry runs on the window's thread: it asks the lock once and waits
  // for nothing.
  m_openBusyMs = 0;
  m_opened = OpenPath();
  if (m_opened) SetUpConnection();
  m_openBusyMs = kOpenBusyTimeoutMs;
  return IsWritable();
}

bool SettingsStore::Close() {
  std::scoped_lock lock(m_lock);
  m_opened = false;
  m_writable = false;
  m_transactionDepth = 0;
  m_transactionFailed = false;
  const bool closed = m_connection.Close();
  if (closed) DropOpenMarker();
  return closed;
}

bool SettingsStore::LastOpenChecked() const {
  std::scoped_lock lock(m_lock);
  return m_lastOpenChecked;
}

bool SettingsStore::CheckWhole(std::string& problem) {
  std::scoped_lock lock(m_lock);
  if (m_connection.Handle() == nullptr) {
    problem = "the settings database is not open";
    return false;
  }
  int rc = SQLITE_OK;
  problem = CheckIntegrity(rc);
  if (problem.empty() && rc != SQLITE_OK) problem = "cannot be checked: " + m_connection.ErrorMessage();
  return problem.empty();
}

bool SettingsStore::TakeOpenMarker() {
  namespace fs = std::filesystem;
  const fs::path database(m_path);
  const std::string prefix = database.filename().string() + ".open-";
  bool leftBehind = false;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(database.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const int fd = ::open(entry.path().c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    // A marker whose lock can be taken has no living owner.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      leftBehind = true;
      ::unlink(entry.path().c_str());
    }
    ::close(fd);
  }
  // Several stores of one process may have the same file open.
  static std::atomic<int> counter{0};
  m_markerPath = m_path + ".open-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  m_markerFd = ::open(m_markerPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (m_markerFd >= 0 && ::flock(m_markerFd, LOCK_EX | LOCK_NB) != 0) {
    // Without a lock the marker would look abandoned to the next opener.
    ::unlink(m_markerPath.c_str());
    ::close(m_markerFd);
    m_markerFd = -1;
  }
  return leftBehind;
}

void SettingsStore::DropOpenMarker() {
  if (m_markerFd < 0) return;
  ::unlink(m_markerPath.c_str());
  ::close(m_markerFd);
  m_markerFd = -1;
  m_markerPath.clear();
}

void SettingsStore::Delete(const std::wstring& folder, const std::wstring& keyboardName) {
  std::scoped_lock lock(m_lock);
  const std::string path = platform::ToUtf8(DatabasePath(folder, keyboardName));
  if (m_connection.Handle() != nullptr && path == m_path) {
    Close();
  }
  // A WAL file left beside a deleted database would be replayed into the
  // fresh one, so it goes with it.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    ::unlink((path + suffix).c_str());
  }
}

bool SettingsStore::IsOpen() const {
  std::scoped_lock lock(m_lock);
  return m_connection.Handle() != nullptr;
}

std::string SettingsStore::Path() const {
  std::scoped_lock lock(m_lock);
  return m_path;
}

int SettingsStore::Exec(const char* sql) {
  std::scoped_lock lock(m_lock);
  if (m_connection.Handle() == nullptr || sql == nullptr || *sql == '\0') {
    return SQLITE_MISUSE;
  }
  const int rc = sqlite3_exec(m_connection.Handle(), sql, nullptr, nullptr, nullptr);
  NoteResult(rc);
  return rc;
}

int SettingsStore::Prepare(SQLiteStatement& statement, const char* sql, int length) {
  std::scoped_lock lock(m_lock);
  statement.Finalize();
  if (m_connection.Handle() == nullptr || sql == nullptr) {
    return SQLITE_MISUSE;
  }
  const int rc = statement.Prepare(m_connection.Handle(), sql, length);
  NoteResult(rc);
  return rc;
}

std::int64_t SettingsStore::LastInsertRowId() {
  std::scoped_lock lock(m_lock);
  if (m_connection.Handle() == nullptr) {
    return -1;
  }
  return sqlite3_last_insert_rowid(m_connection.Handle());
}

bool SettingsStore::BeginTransaction() {
  if (m_connection.Handle() == nullptr) {
    return false;
  }
  if (m_transactionDepth == 0) {
    // IMMEDIATE takes the write lock at once (waiting through the busy
    // timeout), so a transaction that reads before it writes cannot fail
    // half-way because another connection wrote in between.  A read-only
    // file gets a plain one: a snapshot to read (an export) still works.
    const char* begin = m_writable ? "BEGIN IMMEDIATE" : "BEGIN";
    const int rc = sqlite3_exec(m_connection.Handle(), begin, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      NoteResult(rc);
      return false;
    }
    m_transactionFailed = false;
  }
  ++m_transactionDepth;
  return true;
}

bool SettingsStore::EndTransaction() {
  if (m_transactionDepth == 0) {
    return false;
  }
  if (--m_transactionDepth > 0) {
    return !m_transactionFailed;
  }
  sqlite3* handle = m_connection.Handle();
  if (handle == nullptr) {
    return false;
  }
  if (m_transactionFailed) {
    m_transactionFailed = false;
    sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  BeforeWrite();
  const int rc = sqlite3_exec(handle, "END", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    NoteResult(rc);
    // A commit that failed (a full disk) can leave the transaction open;
    // nothing of it may stay behind.
    if (sqlite3_get_autocommit(handle) == 0) {
      sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return false;
  }
  return true;
}

void SettingsStore::FailTransaction() {
  if (m_transactionDepth > 0) {
    m_transactionFailed = true;
  }
}

bool SettingsStore::TransactionFailed() const { return m_transactionFailed; }

int SettingsStore::PrepareBound(SQLiteStatement& statement, const char* sql,
                                std::initializer_list<SqlArg> args) {
  int rc = Prepare(statement, sql);
  if (rc != SQLITE_OK) {
    return rc;
  }
  int index = 1;
  for (const SqlArg& arg : args) {
    rc = arg.BindTo(statement, index++);
    if (rc != SQLITE_OK) {
      NoteResult(rc);
      return rc;
    }
  }
  return SQLITE_OK;
}

bool SettingsStore::Change(const char* sql, std::initializer_list<SqlArg> args) {
  std::scoped_lock lock(m_lock);
  BeforeWrite();
  SQLiteStatement statement;
  if (PrepareBound(statement, sql, args) != SQLITE_OK) {
    if (m_connection.Handle() != nullptr) {
      FailTransaction();
    }
    return false;
  }
  const int rc = statement.Step();
  if (!IsSuccess(rc)) {
    NoteResult(rc);
    return false;
  }
  return true;
}

bool SettingsStore::InsertAgain(SQLiteStatement& statement, std::initializer_list<SqlArg> args) {
  std::scoped_lock lock(m_lock);
  BeforeWrite();
  int rc = statement.Reset();
  int index = 1;
  for (const SqlArg& arg : args) {
    if (rc != SQLITE_OK) {
      break;
    }
    rc = arg.BindTo(statement, index++);
  }
  if (rc == SQLITE_OK) {
    rc = statement.Step();
  }
  if (!IsSuccess(rc)) {
    NoteResult(rc);
    return false;
  }
  return true;
}

int SettingsStore::Insert(const char* sql, std::initializer_list<SqlArg> args) {
  std::scoped_lock lock(m_lock);
  if (!Change(sql, args)) {
    return 0;
  }
  return static_cast<int>(LastInsertRowId());
}

bool SettingsStore::Query(const char* sql, std::initializer_list<SqlArg> args,
                          const std::function<void(const SQLiteStatement&)>& row) {
  std::scoped_lock lock(m_lock);
  SQLiteStatement statement;
  if (PrepareBound(statement, sql, args) != SQLITE_OK) {
    if (m_connection.Handle() != nullptr) {
      FailTransaction();
    }
    return false;
  }
  for (;;) {
    const int rc = statement.Step();
    if (rc == SQLITE_ROW) {
      row(statement);
    } else if (rc == SQLITE_DONE) {
      return true;
    } else {
      NoteResult(rc);
      return false;
    }
  }
}

int SettingsStore::QueryInt(const char* sql, std::initializer_list<SqlArg> args) {
  int value = 0;
  bool first = true;
  Query(sql, args, [&](const SQLiteStatement& statement) {
    if (first) {
      value = statement.ColumnInt(0);
      first = false;
    }
  });
  return value;
}

void SettingsStore::NoteResult(int rc) {
  if (IsSuccess(rc)) {
    return;
  }
  FailTransaction();
  const int primary = rc & 0xFF;
  switch (primary) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_BUSY:
      break;
    default:
      return;
  }
  if (m_reported.insert(primary).second) {
    Report(m_connection.ErrorMessage());
  }
}

void SettingsStore::Report(const std::string& what) {
  std::fprintf(stderr, "kestrel: settings database %s: %s\n", m_path.c_str(), what.c_str());
}

bool SettingsStore::IsDamageCode(int rc) const {
  const int primary = rc & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string SettingsStore::CheckIntegrity(int& rc) {
  SQLiteStatement statement;
  rc = statement.Prepare(m_connection.Handle(), "PRAGMA integrity_check", -1);
  std::string verdict;
  if (rc == SQLITE_OK) {
    while ((rc = statement.Step()) == SQLITE_ROW) {
      const char* text = statement.ColumnText(0);
      if (verdict.empty() && text != nullptr) {
        verdict = text;
      }
    }
  }
  if (rc == SQLITE_DONE) {
    rc = SQLITE_OK;
    return verdict == "ok" ? std::string() : verdict;
  }
  return IsDamageCode(rc) ? m_connection.ErrorMessage() : std::string();
}

bool SettingsStore::Configure() {
  sqlite3* handle = m_connection.Handle();
  sqlite3_busy_timeout(handle, kBusyTimeoutMs);
  // WAL keeps every commit atomic through a crash, and with it NORMAL is
  // enough; a file system that cannot do WAL keeps its journal and gets
  // FULL instead.
  SQLiteStatement statement;
  int rc = statement.Prepare(handle, "PRAGMA journal_mode=WAL", -1);
  std::string mode;
  if (rc == SQLITE_OK && (rc = statement.Step()) == SQLITE_ROW && statement.ColumnText(0) != nullptr) {
    mode = statement.ColumnText(0);
  }
  statement.Finalize();
  if (!IsSuccess(rc)) {
    m_configureResult = rc;
    return false;
  }
  const char* synchronous = mode == "wal" ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL";
  rc = sqlite3_exec(handle, synchronous, nullptr, nullptr, nullptr);
  m_configureResult = rc;
  return rc == SQLITE_OK;
}

bool SettingsStore::CreateSchema() {
  sqlite3* handle = m_connection.Handle();
  int rc = sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (const char* sql : kSchemaStatements) {
    if (rc != SQLITE_OK) {
      break;
    }
    rc = sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) {
    const std::string version = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
    rc = sqlite3_exec(handle, version.c_str(), nullptr, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) {
    rc = sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) {
    Report("cannot create the tables: " + m_connection.ErrorMessage());
    if (sqlite3_get_autocommit(handle) == 0) {
      sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return false;
  }
  return true;
}

bool SettingsStore::OpenExisting() {
  if (m_connection.Open(m_path, kOpenFlags) != SQLITE_OK) {
    Report("cannot open: " + m_connection.ErrorMessage());
    m_condition = {StoreTrouble::CannotOpen, m_connection.ErrorMessage(), {}};
    return false;
  }
  sqlite3_busy_timeout(m_connection.Handle(), m_openBusyMs);
  int rc = SQLITE_OK;
  // A file every user closed cleanly is trusted without reading it whole;
  // damage found later by a statement is still reported.
  m_lastOpenChecked = TakeOpenMarker();
  std::string damage = m_lastOpenChecked ? CheckIntegrity(rc) : std::string();
  if (damage.empty() && rc == SQLITE_OK && !Configure()) {
    rc = m_configureResult;
    if (IsDamageCode(rc)) {
      damage = m_connection.ErrorMessage();
    }
  }
  if (!damage.empty()) {
    return MoveAside(damage) && CreateNew();
  }
  if (IsBusyCode(rc)) return HeldByAnother();
  if (rc != SQLITE_OK) {
    Report("cannot open: " + m_connection.ErrorMessage());
    m_condition = {StoreTrouble::CannotOpen, m_connection.ErrorMessage(), {}};
    CloseConnection();
    return false;
  }
  int version = 0;
  rc = ReadUserVersion(m_connection.Handle(), version);
  if (IsBusyCode(rc)) return HeldByAnother();
  if (version > kSchemaVersion) {
    m_condition = {StoreTrouble::Newer, "version " + std::to_string(version), {}};
    return OpenReadOnly();
  }
  // A file whose creation was cut short before its tables were committed
  // holds no tables; it gets them now instead of failing every operation.
  SQLiteStatement count;
  rc = count.Prepare(m_connection.Handle(), "SELECT count(*) FROM sqlite_master", -1);
  if (rc == SQLITE_OK) rc = count.Step();
  const bool empty = rc == SQLITE_ROW && count.ColumnInt(0) == 0;
  count.Finalize();
  if (IsBusyCode(rc)) return HeldByAnother();
  if (empty && !CreateSchema()) {
    if (IsBusyCode(sqlite3_errcode(m_connection.Handle()))) return HeldByAnother();
    CloseConnection();
    return false;
  }
  // Whether a write can be made now: a program that holds the write lock
  // for long would otherwise make every change of this run wait and fail.
  sqlite3* handle = m_connection.Handle();
  sqlite3_busy_timeout(handle, 0);
  rc = sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (IsBusyCode(rc) && m_openBusyMs > 0) {
    sqlite3_busy_timeout(handle, m_openBusyMs);
    rc = sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  }
  if (IsBusyCode(rc)) return HeldByAnother();
  if (rc == SQLITE_OK && !empty && version < kSchemaVersion) {
    // Files of earlier builds carry the same tables without the number.
    const std::string set = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
    sqlite3_exec(handle, set.c_str(), nullptr, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    if (sqlite3_get_autocommit(handle) == 0) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    if (IsBusyCode(rc)) return HeldByAnother();
    m_condition = {StoreTrouble::ReadOnly, m_connection.ErrorMessage(), {}};
    return OpenReadOnly();
  }
  sqlite3_busy_timeout(handle, kBusyTimeoutMs);
  m_writable = true;
  return true;
}

bool SettingsStore::HeldByAnother() {
  m_condition = {StoreTrouble::InUse, m_connection.ErrorMessage(), {}};
  Report("is held by another program: " + m_connection.ErrorMessage());
  return OpenReadOnly();
}

bool SettingsStore::CreateNew() {
  if (m_markerFd < 0) TakeOpenMarker();
  if (m_connection.Open(m_path, kOpenFlags | SQLITE_OPEN_CREATE) != SQLITE_OK) {
    Report("cannot create: " + m_connection.ErrorMessage());
    return false;
  }
  if (!Configure() || !CreateSchema()) {
    if (m_configureResult != SQLITE_OK) {
      Report("cannot create: " + m_connection.ErrorMessage());
    }
    CloseConnection();
    return false;
  }
  sqlite3_busy_timeout(m_connection.Handle(), kBusyTimeoutMs);
  m_writable = true;
  return true;
}

bool SettingsStore::MoveAside(const std::string& why) {
  CloseConnection();
  std::string target = m_path + ".corrupt-" + TimeStamp();
  for (int n = 1; FileExists(target) && n < 100; ++n) {
    target = m_path + ".corrupt-" + TimeStamp() + "-" + std::to_string(n);
  }
  if (std::rename(m_path.c_str(), target.c_str()) != 0) {
    Report("is damaged (" + why + ") and cannot be moved aside");
    return false;
  }
  // The WAL belongs to the damaged file: it travels with it, so that the
  // new database does not replay it.
  std::rename((m_path + "-wal").c_str(), (target + "-wal").c_str());
  ::unlink((m_path + "-shm").c_str());
  Report("is damaged (" + why + "); it was moved to " + target + " and a new one was created");
  m_condition = {StoreTrouble::MovedAside, why, target};
  return true;
}

void SettingsStore::CloseConnection() {
  m_writable = false;
  m_transactionDepth = 0;
  m_transactionFailed = false;
  m_connection.Close();
  DropOpenMarker();
}
