/*
 * Keeps string and real values in a UserStore that is opened on the first call needing it and then
 * reused. The read, write and exists operations take root and key from the caller; SetRoot merely
 * remembers a root, which callers fetch through Root(). ReadSecureMode works on the store passed
 * in and uses no CRegistry state.
 */
#include "library/registry.h"

#include <cstring>

namespace vorlan {

void CRegistry::SetStorePath(std::string path) {
  path_ = std::move(path);
  // Dropping the open store makes the next Store() call open the new path; references handed out
  // earlier end here.
  store_.reset();
}

UserStore& CRegistry::Store() {
  if (!store_) store_ = std::make_unique<UserStore>(path_.empty() ? UserStore::DefaultPath() : path_);
  return *store_;
}

std::string CRegistry::GameKey() const { return "Software\\Vorlan\\" + std::to_string(game_id_); }

void CRegistry::SetRoot(int32_t code) {
  switch (code) {
    case 1:
      root_ = StoreRoot::LocalMachine;
      break;
    case 2:
      root_ = StoreRoot::ClassesRoot;
      break;
    case 3:
      root_ = StoreRoot::Users;
      break;
    default:
      root_ = StoreRoot::CurrentUser;
      break;
  }
}

void CRegistry::WriteString(StoreRoot root, std::string_view key, std::string_view name, std::string_view value) {
  Store().Write(root, key, name, StoreValue::Text(value));
}

void CRegistry::WriteReal(StoreRoot root, std::string_view key, std::string_view name, double value) {
  unsigned char bytes[8];
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // Lowest byte first, whatever the machine's own byte order; ReadReal rebuilds the bits in the
  // same order.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
  Store().Write(root, key, name, StoreValue::Blob(std::string_view(reinterpret_cast<char*>(bytes), 8)));
}

std::string CRegistry::ReadString(StoreRoot root, std::string_view key, std::string_view name) {
  std::optional<StoreValue> v = Store().Read(root, key, name);
  if (!v || v->Kind != StoreKind::String) return std::string();
  return v->Bytes;
}

double CRegistry::ReadReal(StoreRoot root, std::string_view key, std::string_view name) {
  std::optional<StoreValue> v = Store().Read(root, key, name);
  if (!v || v->Kind != StoreKind::Binary || v->Bytes.size() != 8) return 0.0;
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= uint64_t{static_cast<unsigned char>(v->Bytes[i])} << (8 * i);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

bool CRegistry::Exists(StoreRoot root, std::string_view key, std::string_view name) {
  UserStore& store = Store();
  store.CreateKey(root, key);
  return store.Read(root, key, name).has_value();
}

bool ReadSecureMode(UserStore& store) {
  bool secure = false;
  if (!store.KeyExists(StoreRoot::CurrentUser, kPreferencesKey)) return secure;
  // Returns false and leaves out untouched when the value is missing or not an integer.
  auto flag = [&](const char* name, bool& out) {
    std::optional<StoreValue> v = store.Read(StoreRoot::CurrentUser, kPreferencesKey, name);
    if (!v || v->Kind != StoreKind::Integer) return false;
    out = v->Integer != 0;
    return true;
  };
  bool value = false;
  if (flag("Warning", value)) secure = value;
  // Can only switch the mode off again: "Warning" 1 with "VorlanRunning" 0 gives off, and without
  // "Warning" it stays off.
  if (flag("VorlanRunning", value)) secure = secure && value;
  return secure;
}

}  // namespace vorlan
