#pragma once
// The player's persistent store of small values in the user's data folder:
// keys (paths of names separated by backslashes) below a few roots, each
// holding named values. Games reach it as the registry; the high-score
// table keeps its entries here too.
//
// One SQLite database in WAL mode: several running players share it (every
// change is one transaction, waiting out the others' locks), and a player
// that dies in the middle of a write leaves either the old or the new state.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace vorlan {

// The roots below which keys live.
enum class StoreRoot : int32_t { CurrentUser = 0, LocalMachine = 1, ClassesRoot = 2, Users = 3 };

// Value kinds, numbered as the registry numbers them.
enum class StoreKind : int32_t { String = 1, Binary = 3, Integer = 4 };

struct StoreValue {
  StoreKind Kind = StoreKind::String;
  std::string Bytes;    // String and Binary
  int64_t Integer = 0;  // Integer

  static StoreValue Text(std::string_view text) { return {StoreKind::String, std::string(text), 0}; }
  static StoreValue Blob(std::string_view bytes) { return {StoreKind::Binary, std::string(bytes), 0}; }
  static StoreValue Number(int64_t n) { return {StoreKind::Integer, std::string(), n}; }
  bool operator==(const StoreValue&) const = default;
};

class UserStore {
 public:
  // The database file; nothing is opened before the first call that needs it.
  explicit UserStore(std::string path);
  ~UserStore();
  UserStore(const UserStore&) = delete;
  UserStore& operator=(const UserStore&) = delete;

  // $VORLAN_DATA_HOME, else $XDG_DATA_HOME/vorlan, else
  // ~/.local/share/vorlan; the file "user_store.db" in it.
  static std::string DefaultPath();

  // Keys are compared without regard to ASCII letter case; empty parts
  // ("\Software\\X\") do not count. Creating a key creates its parents.
  bool CreateKey(StoreRoot root, std::string_view key);
  bool KeyExists(StoreRoot root, std::string_view key);
  // Creates the key when missing, then sets the value.
  bool Write(StoreRoot root, std::string_view key, std::string_view name, const StoreValue& value);
  std::optional<StoreValue> Read(StoreRoot root, std::string_view key, std::string_view name);
  bool DeleteValue(StoreRoot root, std::string_view key, std::string_view name);
  // The names of the values of a key, in the order they were first written.
  std::vector<std::string> ValueNames(StoreRoot root, std::string_view key);

  // What went wrong last, for tests and diagnostics; failures are otherwise
  // silent, as games expect of the registry.
  const std::string& LastError() const { return last_error_; }

  // "\Software\\Vorlan\" -> "Software\Vorlan".
  static std::string NormalizeKey(std::string_view key);

 private:
  bool Open();
  bool Exec(const char* sql);
  bool Fail(const char* what);

  std::string path_;
  sqlite3* db_ = nullptr;
  bool open_failed_ = false;
  std::string last_error_;
};

}  // namespace vorlan
