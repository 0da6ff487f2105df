/*
 * Keeps named values under backslash-separated keys in one SQLite database that is opened on first
 * use. Each operation on keys or values normalises its key, calls Open, then runs prepared
 * statements on the shared db_ handle. CreateKey and Write group their statements in a
 * Transaction, which rolls back on every early return. Failures pass through Fail, or are set
 * directly in Open, and end up in last_error_. The handle is opened without SQLite's own mutex, so
 * one UserStore must not be used by two threads at once.
 */
#include "platform/user_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/paths.h"

namespace vorlan {

namespace {

// Busy players hold the write lock for a few milliseconds; waiting this long
// only happens when another player hangs inside a transaction.
constexpr int kBusyTimeoutMs = 10000;

// Creates each prefix in turn: "/a/b" tries "/a", then "/a/b", and the empty prefix before the
// first slash is skipped. New folders are open to their owner only.
bool MakeFolders(const std::string& folder) {
  if (folder.empty()) return true;
  std::string partial;
  size_t pos = 0;
  while (pos <= folder.size()) {
    size_t next = folder.find('/', pos);
    if (next == std::string::npos) next = folder.size();
    partial = folder.substr(0, next);
    if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    pos = next + 1;
  }
  // EEXIST is also what mkdir reports for a plain file of that name, so the final path is checked
  // to be a folder.
  struct stat st;
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A prepared statement that finalises itself.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    // A failed prepare leaves a null statement, which finalize accepts; callers test Ok before
    // binding.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ok() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  void Text(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not live until Step.
    // Parameter indexes count from 1, column indexes from 0.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void Blob(int index, std::string_view bytes) {
    // An empty blob must still be a blob, not NULL.
    sqlite3_bind_blob(stmt_, index, bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size()),
                      SQLITE_TRANSIENT);
  }
  void Int(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
  int Step() { return sqlite3_step(stmt_); }
  void Reset() {
    // A stepped statement must be reset before it can take new bindings; InsertKeyChain relies on
    // this in its loop.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  std::string ColumnBytes(int column) const {
    // The pointer is fetched before the size, and the bytes are copied because the next step or
    // finalize invalidates them. SQLite returns null for NULL and for an empty blob, and both
    // become an empty string.
    const void* data = sqlite3_column_blob(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Rolls back unless committed.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) {
    // IMMEDIATE takes the write lock at once, so two writers never both
    // read and then both fail to upgrade.
    began_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~Transaction() {
    if (began_ && !done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  bool Began() const { return began_; }
  bool Commit() {
    // A failed commit leaves done_ false, so the destructor still rolls back and frees the lock.
    done_ = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    return done_;
  }

 private:
  sqlite3* db_;
  bool began_ = false;
  bool done_ = false;
};

}  // namespace

UserStore::UserStore(std::string path) : path_(std::move(path)) {}

UserStore::~UserStore() {
  if (db_) sqlite3_close_v2(db_);
}

std::string UserStore::DefaultPath() {
  std::string folder;
  if (const char* own = std::getenv("VORLAN_DATA_HOME"); own && *own) {
    folder = own;
  } else if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
    folder = JoinPath(data, "vorlan");
  } else {
    const char* home = std::getenv("HOME");
    folder = JoinPath(home && *home ? home : "/tmp", ".local/share/vorlan");
  }
  return JoinPath(folder, "user_store.db");
}

std::string UserStore::NormalizeKey(std::string_view key) {
  std::string out;
  size_t pos = 0;
  while (pos <= key.size()) {
    size_t next = key.find('\\', pos);
    if (next == std::string_view::npos) next = key.size();
    // An empty part has next equal to pos and adds nothing. A key of backslashes alone therefore
    // becomes "", which stands for the root itself.
    if (next > pos) {
      if (!out.empty()) out.push_back('\\');
      out.append(key.substr(pos, next - pos));
    }
    pos = next + 1;
  }
  return out;
}

// Always returns false, so callers can report and leave in one statement. In methods holding a
// Transaction this reads SQLite's message before the rollback can replace it.
bool UserStore::Fail(const char* what) {
  last_error_ = what;
  if (db_) {
    last_error_ += ": ";
    last_error_ += sqlite3_errmsg(db_);
  }
  return false;
}

bool UserStore::Exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return Fail(sql);
  return true;
}

// Success is remembered in db_; after a failure db_ is null again, so the next operation tries
// afresh.
bool UserStore::Open() {
  if (db_) return true;
  // A path without a slash is a file in the current folder and needs no folders made.
  size_t slash = path_.rfind('/');
  if (slash != std::string::npos && !MakeFolders(path_.substr(0, slash))) {
    last_error_ = "cannot create the folder of " + path_;
    return false;
  }
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails; it carries the message and still
    // has to be closed.
    Fail("open");
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return false;
  }
  // Set before the first statement, so the setup below also waits for other players' locks.
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Both settings come before the transaction because SQLite does not change them inside one.
  bool ok = Exec("PRAGMA journal_mode=WAL") && Exec("PRAGMA synchronous=FULL");
  if (ok) {
    // The block ends the transaction, rolling back if needed, before the handle may be closed
    // below.
    Transaction tx(db_);
    ok = tx.Began() &&
         Exec("CREATE TABLE IF NOT EXISTS store_keys("
              " root INTEGER NOT NULL, path TEXT NOT NULL COLLATE NOCASE,"
              " PRIMARY KEY(root, path))") &&
         Exec("CREATE TABLE IF NOT EXISTS store_values("
              " root INTEGER NOT NULL, path TEXT NOT NULL COLLATE NOCASE,"
              " name TEXT NOT NULL COLLATE NOCASE, kind INTEGER NOT NULL, data,"
              " PRIMARY KEY(root, path, name))") &&
         tx.Commit();
  }
  if (!ok) {
    // Exec has already recorded its own failure; a failed begin or commit has not.
    if (last_error_.empty()) Fail("schema");
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  return ok;
}

namespace {

// Inserts the key and every parent of it.
bool InsertKeyChain(sqlite3* db, int64_t root, const std::string& key) {
  // For "A\B\C" the rows are "A", "A\B" and "A\B\C". OR IGNORE passes over those already there.
  // The key must not be empty, or a row for "" would be added; both callers check this.
  Statement insert(db, "INSERT OR IGNORE INTO store_keys(root, path) VALUES(?, ?)");
  if (!insert.Ok()) return false;
  size_t pos = 0;
  while (true) {
    size_t next = key.find('\\', pos);
    std::string_view prefix(key.data(), next == std::string::npos ? key.size() : next);
    insert.Int(1, root);
    insert.Text(2, prefix);
    if (insert.Step() != SQLITE_DONE) return false;
    insert.Reset();
    if (next == std::string::npos) return true;
    pos = next + 1;
  }
}

}  // namespace

bool UserStore::CreateKey(StoreRoot root, std::string_view key) {
  std::string path = NormalizeKey(key);
  if (!Open()) return false;
  // The root exists without a row of its own.
  if (path.empty()) return true;
  Transaction tx(db_);
  if (!tx.Began()) return Fail("begin");
  if (!InsertKeyChain(db_, static_cast<int64_t>(root), path)) return Fail("create key");
  return tx.Commit() || Fail("commit");
}

bool UserStore::KeyExists(StoreRoot root, std::string_view key) {
  std::string path = NormalizeKey(key);
  if (!Open()) return false;
  if (path.empty()) return true;
  Statement query(db_, "SELECT 1 FROM store_keys WHERE root = ? AND path = ?");
  if (!query.Ok()) return Fail("query key");
  query.Int(1, static_cast<int64_t>(root));
  query.Text(2, path);
  return query.Step() == SQLITE_ROW;
}

bool UserStore::Write(StoreRoot root, std::string_view key, std::string_view name, const StoreValue& value) {
  std::string path = NormalizeKey(key);
  if (!Open()) return false;
  Transaction tx(db_);
  if (!tx.Began()) return Fail("begin");
  // Values directly below a root are stored with an empty path and need no key rows.
  if (!path.empty() && !InsertKeyChain(db_, static_cast<int64_t>(root), path)) return Fail("create key");
  // The upsert updates the row in place, keeping its rowid and the first spelling of the name.
  // ValueNames depends on that: after writing "Score" and then "SCORE" it lists one "Score", in
  // its first position. Replacing the row would give it a new rowid and move it.
  Statement upsert(db_,
                   "INSERT INTO store_values(root, path, name, kind, data) VALUES(?, ?, ?, ?, ?)"
                   " ON CONFLICT(root, path, name) DO UPDATE SET kind = excluded.kind, data = excluded.data");
  if (!upsert.Ok()) return Fail("prepare write");
  upsert.Int(1, static_cast<int64_t>(root));
  upsert.Text(2, path);
  upsert.Text(3, name);
  upsert.Int(4, static_cast<int64_t>(value.Kind));
  // The data column has no declared type, so SQLite stores what is bound without converting it.
  // Strings go in as blobs too, which keeps embedded zero bytes.
  if (value.Kind == StoreKind::Integer) upsert.Int(5, value.Integer);
  else upsert.Blob(5, value.Bytes);
  if (upsert.Step() != SQLITE_DONE) return Fail("write");
  return tx.Commit() || Fail("commit");
}

std::optional<StoreValue> UserStore::Read(StoreRoot root, std::string_view key, std::string_view name) {
  std::string path = NormalizeKey(key);
  if (!Open()) return std::nullopt;
  // The NOCASE collation declared on path and name makes these comparisons ignore ASCII case.
  Statement query(db_, "SELECT kind, data FROM store_values WHERE root = ? AND path = ? AND name = ?");
  if (!query.Ok()) {
    Fail("query value");
    return std::nullopt;
  }
  query.Int(1, static_cast<int64_t>(root));
  query.Text(2, path);
  query.Text(3, name);
  // A missing value and a failed step both come back as nullopt.
  if (query.Step() != SQLITE_ROW) return std::nullopt;
  StoreValue value;
  int64_t kind = sqlite3_column_int64(query.get(), 0);
  switch (kind) {
    case static_cast<int64_t>(StoreKind::String):
    case static_cast<int64_t>(StoreKind::Binary):
      value.Kind = static_cast<StoreKind>(kind);
      value.Bytes = query.ColumnBytes(1);
      break;
    case static_cast<int64_t>(StoreKind::Integer):
      value.Kind = StoreKind::Integer;
      value.Integer = sqlite3_column_int64(query.get(), 1);
      break;
    default:
      // A kind this player does not know (a later version wrote it).
      return std::nullopt;
  }
  return value;
}

// A single statement is its own transaction in SQLite, so none is opened here. Deleting a value
// that is not there succeeds, and the key itself stays.
bool UserStore::DeleteValue(StoreRoot root, std::string_view key, std::string_view name) {
  std::string path = NormalizeKey(key);
  if (!Open()) return false;
  Statement del(db_, "DELETE FROM store_values WHERE root = ? AND path = ? AND name = ?");
  if (!del.Ok()) return Fail("prepare delete");
  del.Int(1, static_cast<int64_t>(root));
  del.Text(2, path);
  del.Text(3, name);
  return del.Step() == SQLITE_DONE || Fail("delete");
}

std::vector<std::string> UserStore::ValueNames(StoreRoot root, std::string_view key) {
  std::vector<std::string> names;
  std::string path = NormalizeKey(key);
  if (!Open()) return names;
  // Rowids grow as rows are added, so this is the order of first writing; a value deleted and
  // written again goes to the end.
  Statement query(db_, "SELECT name FROM store_values WHERE root = ? AND path = ? ORDER BY rowid");
  if (!query.Ok()) {
    Fail("query names");
    return names;
  }
  query.Int(1, static_cast<int64_t>(root));
  query.Text(2, path);
  while (query.Step() == SQLITE_ROW) names.push_back(query.ColumnBytes(0));
  return names;
}

}  // namespace vorlan
