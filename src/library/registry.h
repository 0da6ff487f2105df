#pragma once
// The registry as games see it: string and real values under the game's own
// key ("\Software\Vorlan\" + game id below the current user) or under any
// key below a chosen root, kept in the player's user store.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/user_store.h"

namespace vorlan {

class CRegistry {
 public:
  // The store is opened on first use; by default UserStore::DefaultPath().
  void SetStorePath(std::string path);
  void SetGameId(int32_t id) { game_id_ = id; }
  int32_t GameId() const { return game_id_; }
  UserStore& Store();

  // "Software\Vorlan\<game id>".
  std::string GameKey() const;

  // 0 current user, 1 local machine, 2 classes root, 3 users; any other
  // value the current user.
  void SetRoot(int32_t code);
  StoreRoot Root() const { return root_; }

  // The four operations on one key. Reads leave a missing key missing;
  // writes and Exists create it. A real is kept as the 8 bytes of its
  // IEEE 754 double, as the original players stored it.
  void WriteString(StoreRoot root, std::string_view key, std::string_view name, std::string_view value);
  void WriteReal(StoreRoot root, std::string_view key, std::string_view name, double value);
  // "" when the key or value is missing or the value is not a string.
  std::string ReadString(StoreRoot root, std::string_view key, std::string_view name);
  // 0 when missing or not an 8-byte value.
  double ReadReal(StoreRoot root, std::string_view key, std::string_view name);
  bool Exists(StoreRoot root, std::string_view key, std::string_view name);

 private:
  std::string path_;
  std::unique_ptr<UserStore> store_;
  int32_t game_id_ = 0;
  StoreRoot root_ = StoreRoot::CurrentUser;
};

// Where the game-creation program on this machine keeps its preferences.
inline constexpr const char* kPreferencesKey = "Software\\Vorlan\\Version 8\\Preferences";

// Secure mode as the start-up reads it, once: off, unless the preferences
// key holds "Warning" (an integer, non-zero for on); then "VorlanRunning",
// when present, must be on as well.
bool ReadSecureMode(UserStore& store);

}  // namespace vorlan
