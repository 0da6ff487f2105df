/*
 * Turns a packet into bytes and back. The decoder reads the fields in the order the encoder writes
 * them, so the two functions have to change together.
 */
#include "multiplayer/packet.h"

#include <algorithm>

#include "multiplayer/wire.h"

namespace vorlan {

std::vector<uint8_t> EncodePacket(const RPacket& packet) {
  CWireWriter w;
  w.U8(packet.Kind);
  w.I32(packet.Id);
  if (packet.Value.IsString) {
    const size_t n = std::min(packet.Value.Text.size(), kMaxPacketString);
    w.U8(1);
    w.Text(std::string_view(packet.Value.Text).substr(0, n));
  } else {
    w.U8(0);
    w.F64(packet.Value.Real);
  }
  return std::move(w.Bytes());
}

std::optional<RPacket> DecodePacket(std::span<const uint8_t> bytes) {
  CWireReader r(bytes);
  RPacket p;
  uint8_t isString = 0;
  if (!r.U8(p.Kind) || !r.I32(p.Id) || !r.U8(isString)) return std::nullopt;
  if (p.Kind != kPacketSharedData && p.Kind != kPacketMessage) return std::nullopt;
  if (isString == 1) {
    p.Value.IsString = true;
    if (!r.Text(p.Value.Text, kMaxPacketString)) return std::nullopt;
  } else if (isString == 0) {
    if (!r.F64(p.Value.Real)) return std::nullopt;
  } else {
    return std::nullopt;
  }
  // A real takes exactly 1 + 4 + 1 + 8 = 14 bytes; a fifteenth is refused here, as is anything
  // after the last byte of a string.
  if (!r.AtEnd()) return std::nullopt;
  return p;
}

}  // namespace vorlan
