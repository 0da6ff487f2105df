#pragma once
// What players' runners tell each other to keep one session: joining,
// the player list, leaving, and the envelopes that carry packets between
// a guest and the host. Every frame goes over the reliable channel except
// the envelopes of packets sent without guarantee. Also the datagrams that
// find sessions. Nothing here is trusted: decoders check every length and
// count against what arrived and refuse anything malformed.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "multiplayer/packet.h"

namespace vorlan {

using RGuid = std::array<uint8_t, 16>;

inline constexpr uint32_t kSessionProtocol = 1;
// Names of players and sessions are strings of the game like any other.
inline constexpr size_t kMaxNameLength = kMaxPacketString;
// However many a game allows, a session never holds more players.
inline constexpr uint32_t kMaxSessionPlayers = 256;

enum class FrameType : uint8_t {
  kJoin = 1,     // guest to host: let me in
  kWelcome,      // host to guest: you are in, the player list follows
  kRefuse,       // host to guest: you are not
  kMember,       // host to guests: a player of the session
  kLeft,         // host to guests: a player left
  kSend,         // guest to host: deliver this packet (player 0: to all)
  kDeliver,      // host to guest: this packet, from that player
  kRejoin,       // guest to the new host after the host left
};

enum class RefuseReason : uint8_t { kFull = 1, kOtherGame, kOtherSession, kBadRequest };

struct RFrame {
  FrameType Type = FrameType::kJoin;
  uint32_t Version = kSessionProtocol;  // kJoin, kRejoin
  RGuid Game{};                          // kJoin
  RGuid Session{};                       // kJoin, kRejoin
  std::string Name;                      // kJoin (player), kWelcome (session), kMember (player)
  uint32_t Player = 0;   // kWelcome (yours), kMember, kLeft, kRejoin (id); kSend (to); kDeliver (from)
  uint32_t Host = 0;     // kWelcome
  uint32_t HighestId = 0;  // kWelcome
  bool MigrateHost = false;  // kWelcome
  uint32_t MaxPlayers = 0;   // kWelcome
  uint32_t MemberCount = 0;  // kWelcome: kMember frames that follow
  uint32_t Ip = 0;           // kMember: IPv4 in host order
  uint16_t Port = 0;         // kMember
  RefuseReason Reason = RefuseReason::kBadRequest;  // kRefuse
  RPacket Packet;            // kSend, kDeliver
};

std::vector<uint8_t> EncodeFrame(const RFrame& frame);
std::optional<RFrame> DecodeFrame(std::span<const uint8_t> bytes);

// Finding sessions. A request is padded to kFindDatagramSize and a reply
// never exceeds it, so a forged sender address cannot turn a host into an
// amplifier; a longer session name is cut to fit.
inline constexpr size_t kFindDatagramSize = 1024;

struct RFindReply {
  RGuid Game{};
  RGuid Session{};
  uint16_t Port = 0;  // where the host's session listens
  uint32_t Players = 0;
  uint32_t MaxPlayers = 0;
  std::string Name;
};

std::vector<uint8_t> EncodeFindRequest(const RGuid& game);
std::optional<RGuid> DecodeFindRequest(std::span<const uint8_t> bytes);
std::vector<uint8_t> EncodeFindReply(const RFindReply& reply);
std::optional<RFindReply> DecodeFindReply(std::span<const uint8_t> bytes);

}  // namespace vorlan
