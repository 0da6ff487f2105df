#pragma once
// What the mplay_* functions of one running game keep: the chosen
// provider, the session this runner is in, the lists the game reads by
// number, the message last taken, and the traffic that arrived. Only
// TCP/IP has a provider here (ENet over UDP); sessions are found by
// asking a host, or the local network by broadcast.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "multiplayer/live_session.h"
#include "platform/network.h"

namespace vorlan {

class CEnetTransport;

// Where sessions listen when the address names no port.
inline constexpr uint16_t kDefaultSessionPort = 36250;

namespace connect_status {
inline constexpr int32_t kNone = 0;
inline constexpr int32_t kTcpip = 2;
}  // namespace connect_status

namespace session_status {
inline constexpr int32_t kNone = 0;
inline constexpr int32_t kHost = 1;
inline constexpr int32_t kJoined = 2;
}  // namespace session_status

// "host", "host:port" or "" split at the first colon; a port that is not a
// number from 1 to 65535 stands for the default.
struct RTcpipAddress {
  std::string Host;
  uint16_t Port = kDefaultSessionPort;
};
RTcpipAddress ParseTcpipAddress(std::string_view address);

class CMultiplayer {
 public:
  CMultiplayer();
  ~CMultiplayer();
  CMultiplayer(const CMultiplayer&) = delete;
  CMultiplayer& operator=(const CMultiplayer&) = delete;

  bool InitTcpip(std::string_view address);
  int32_t ConnectStatus() const { return connectStatus_; }
  // Leaves the session, drops the provider.
  void End();

  bool MigrateHost = false;
  bool GuaranteedData = true;

  bool CreateSession(const RGuid& game, const std::string& name, int32_t maxPlayers, const std::string& playerName);
  int32_t FindSessions(const RGuid& game);
  std::string SessionName(int32_t index) const;
  bool JoinSession(const RGuid& game, int32_t index, const std::string& playerName);
  int32_t SessionStatus();
  void EndSession();

  // Rebuilds the player list (this runner's player first); its length.
  int32_t FindPlayers();
  const std::vector<std::pair<uint32_t, std::string>>& Players() const { return players_; }
  // The id of the player with that exact name in a rebuilt list.
  bool PlayerByName(std::string_view name, uint32_t& id);

  // Sends to `player` (0: all others); false when not in a session or it
  // cannot go.
  bool SendMessage(uint32_t player, int32_t id, const RWireValue& value, bool guaranteed);
  // Sends to all and, once sent, keeps the value locally.
  bool WriteData(int32_t index, const RWireValue& value);
  // The real 0 unless in a session with a valid index.
  RWireValue ReadData(int32_t index);

  bool TakeMessage(uint32_t player);
  int32_t CountMessages(uint32_t player);
  void ClearMessages(uint32_t player);
  const TMess& Current() const { return current_; }
  // The current message's sender in the player list; "(unknown)" if absent.
  std::string CurrentSenderName() const;

 private:
  bool InSession();
  bool OpenTransport(NetAddress bind);
  void CloseSession();

  int32_t connectStatus_ = connect_status::kNone;
  int32_t sessionStatus_ = session_status::kNone;
  RTcpipAddress address_;
  struct RFound {
    RFindReply Reply;
    NetAddress Address;
  };
  std::vector<RFound> sessions_;
  std::vector<std::pair<uint32_t, std::string>> players_;
  std::string ownName_;
  TMess current_;
  std::shared_ptr<CTrafficStore> store_;
  std::unique_ptr<CEnetTransport> transport_;
  std::shared_ptr<CLiveSession> live_;
};

}  // namespace vorlan
