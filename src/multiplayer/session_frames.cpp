/*
 * Packs session frames and search datagrams into bytes and parses them back. A frame is one type
 * byte and then the fields of that type, written by the switch in EncodeFrame and read in the same
 * order by the one in ReadBody, so a field changed in one must change in the other. The search
 * datagrams have no type byte: they begin with an eight-byte mark and the protocol number, and are
 * refused when either differs.
 */
#include "multiplayer/session_frames.h"

#include <algorithm>
#include <cstring>

#include "multiplayer/wire.h"

namespace vorlan {

namespace {

const char kFindMagic[8] = {'V', 'R', 'L', 'N', 'F', 'I', 'N', 'D'};
const char kHereMagic[8] = {'V', 'R', 'L', 'N', 'H', 'E', 'R', 'E'};

// The packet goes in without a length of its own, so it must stay the last field of its frame:
// ReadBody hands DecodePacket all the bytes that are left.
void WritePacket(CWireWriter& w, const RPacket& p) {
  std::vector<uint8_t> bytes = EncodePacket(p);
  w.Bytes(bytes.data(), bytes.size());
}

bool ReadGuid(CWireReader& r, RGuid& g) { return r.Bytes(g.data(), g.size()); }

bool ReadBody(CWireReader& r, RFrame& f) {
  uint8_t flag = 0;
  switch (f.Type) {
    case FrameType::kJoin:
      return r.U32(f.Version) && ReadGuid(r, f.Game) && ReadGuid(r, f.Session) && r.Text(f.Name, kMaxNameLength);
    case FrameType::kWelcome:
      if (!(r.U32(f.Player) && r.U32(f.Host) && r.U32(f.HighestId) && r.U8(flag) && r.U32(f.MaxPlayers) &&
            r.U32(f.MemberCount) && r.Text(f.Name, kMaxNameLength)))
        return false;
      f.MigrateHost = flag != 0;
      // A flag byte of 2 or more is refused rather than read as true, and both counts may reach
      // 256 but not 257.
      return flag <= 1 && f.MemberCount <= kMaxSessionPlayers && f.MaxPlayers <= kMaxSessionPlayers;
    case FrameType::kRefuse:
      if (!r.U8(flag)) return false;
      f.Reason = static_cast<RefuseReason>(flag);
      return true;
    case FrameType::kMember:
      return r.U32(f.Player) && r.U32(f.Ip) && r.U16(f.Port) && r.Text(f.Name, kMaxNameLength);
    case FrameType::kLeft:
      return r.U32(f.Player);
    case FrameType::kSend:
    case FrameType::kDeliver: {
      if (!r.U32(f.Player)) return false;
      std::optional<RPacket> p = DecodePacket(r.Rest());
      if (!p) return false;
      f.Packet = std::move(*p);
      return true;
    }
    case FrameType::kRejoin:
      return r.U32(f.Version) && ReadGuid(r, f.Session) && r.U32(f.Player);
  }
  return false;
}

}  // namespace

std::vector<uint8_t> EncodeFrame(const RFrame& f) {
  CWireWriter w;
  w.U8(static_cast<uint8_t>(f.Type));
  switch (f.Type) {
    case FrameType::kJoin:
      w.U32(f.Version);
      w.Bytes(f.Game.data(), f.Game.size());
      w.Bytes(f.Session.data(), f.Session.size());
      w.Text(f.Name);
      break;
    case FrameType::kWelcome:
      w.U32(f.Player);
      w.U32(f.Host);
      w.U32(f.HighestId);
      w.U8(f.MigrateHost ? 1 : 0);
      w.U32(f.MaxPlayers);
      w.U32(f.MemberCount);
      w.Text(f.Name);
      break;
    case FrameType::kRefuse:
      w.U8(static_cast<uint8_t>(f.Reason));
      break;
    case FrameType::kMember:
      w.U32(f.Player);
      w.U32(f.Ip);
      w.U16(f.Port);
      w.Text(f.Name);
      break;
    case FrameType::kLeft:
      w.U32(f.Player);
      break;
    case FrameType::kSend:
    case FrameType::kDeliver:
      w.U32(f.Player);
      WritePacket(w, f.Packet);
      break;
    case FrameType::kRejoin:
      w.U32(f.Version);
      w.Bytes(f.Session.data(), f.Session.size());
      w.U32(f.Player);
      break;
  }
  // Bytes() returns a reference to the writer's buffer, so the move takes the buffer over instead
  // of copying it.
  return std::move(w.Bytes());
}

std::optional<RFrame> DecodeFrame(std::span<const uint8_t> bytes) {
  CWireReader r(bytes);
  uint8_t type = 0;
  // The bounds are the first and last enumerators. A type added after kRejoin is refused until the
  // upper bound moves with it.
  if (!r.U8(type) || type < static_cast<uint8_t>(FrameType::kJoin) || type > static_cast<uint8_t>(FrameType::kRejoin))
    return std::nullopt;
  RFrame f;
  f.Type = static_cast<FrameType>(type);
  if (!ReadBody(r, f)) return std::nullopt;
  // Envelopes end with their packet, which the packet decoder checked.
  if (f.Type != FrameType::kSend && f.Type != FrameType::kDeliver && !r.AtEnd()) return std::nullopt;
  return f;
}

std::vector<uint8_t> EncodeFindRequest(const RGuid& game) {
  CWireWriter w;
  w.Bytes(kFindMagic, sizeof kFindMagic);
  w.U32(kSessionProtocol);
  w.Bytes(game.data(), game.size());
  // The content is 8 + 4 + 16 = 28 bytes, so 996 zeros follow.
  w.Bytes().resize(kFindDatagramSize, 0);
  return std::move(w.Bytes());
}

std::optional<RGuid> DecodeFindRequest(std::span<const uint8_t> bytes) {
  // Only the full size is accepted: the sender has to spend as many bytes as the largest reply
  // would cost.
  if (bytes.size() != kFindDatagramSize) return std::nullopt;
  CWireReader r(bytes);
  char magic[8];
  uint32_t version = 0;
  RGuid game{};
  if (!r.Bytes(magic, 8) || std::memcmp(magic, kFindMagic, 8) != 0 || !r.U32(version) ||
      version != kSessionProtocol || !ReadGuid(r, game))
    return std::nullopt;
  return game;
}

std::vector<uint8_t> EncodeFindReply(const RFindReply& reply) {
  CWireWriter w;
  w.Bytes(kHereMagic, sizeof kHereMagic);
  w.U32(kSessionProtocol);
  w.Bytes(reply.Game.data(), reply.Game.size());
  w.Bytes(reply.Session.data(), reply.Session.size());
  w.U16(reply.Port);
  w.U32(reply.Players);
  w.U32(reply.MaxPlayers);
  // The fields so far take 8 + 4 + 16 + 16 + 2 + 4 + 4 = 54 bytes and the length of the name 4
  // more, which leaves 966 bytes for the name. A field added above shrinks this by itself.
  const size_t room = kFindDatagramSize - w.Bytes().size() - 4;
  w.Text(std::string_view(reply.Name).substr(0, std::min(room, reply.Name.size())));
  return std::move(w.Bytes());
}

std::optional<RFindReply> DecodeFindReply(std::span<const uint8_t> bytes) {
  if (bytes.size() > kFindDatagramSize) return std::nullopt;
  CWireReader r(bytes);
  char magic[8];
  uint32_t version = 0;
  RFindReply reply;
  // The reads run left to right and stop at the first failure, so the version is compared only
  // after it was read. A reply with port 0 is refused, since nobody could connect to it.
  if (!r.Bytes(magic, 8) || std::memcmp(magic, kHereMagic, 8) != 0 || !r.U32(version) ||
      version != kSessionProtocol || !ReadGuid(r, reply.Game) || !ReadGuid(r, reply.Session) || !r.U16(reply.Port) ||
      !r.U32(reply.Players) || !r.U32(reply.MaxPlayers) || !r.Text(reply.Name, kFindDatagramSize) || !r.AtEnd() ||
      reply.Port == 0)
    return std::nullopt;
  return reply;
}

}  // namespace vorlan
