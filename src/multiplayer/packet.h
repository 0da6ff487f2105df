#pragma once
// The packet one player sends another: a numbered message or a shared-data
// update, with a real or a string value. Its layout is fixed (little-endian,
// no padding): kind (1 byte: 1 message, 0 shared data), id (signed 32-bit),
// 1 when the value is a string else 0, then a 32-bit length and the bytes
// of the string, or the IEEE double. The sender is never in the packet: it
// comes from the connection it arrived on.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorlan {

inline constexpr size_t kMaxPacketString = 32000;
inline constexpr size_t kMaxPacketSize = 33000;
inline constexpr uint8_t kPacketSharedData = 0;
inline constexpr uint8_t kPacketMessage = 1;

// A value as it travels and waits in the queue. Plain data rather than the
// language's value, whose shared strings must stay on the game's thread.
struct RWireValue {
  bool IsString = false;
  double Real = 0.0;
  std::string Text;

  static RWireValue Number(double r) { return RWireValue{false, r, {}}; }
  static RWireValue String(std::string s) { return RWireValue{true, 0.0, std::move(s)}; }
  bool operator==(const RWireValue&) const = default;
};

struct RPacket {
  uint8_t Kind = kPacketMessage;
  int32_t Id = 0;
  RWireValue Value;
};

// A string value longer than kMaxPacketString goes as its first
// kMaxPacketString bytes.
std::vector<uint8_t> EncodePacket(const RPacket& packet);

// None for anything but a well-formed packet: an unknown kind or value
// flag, a string longer than kMaxPacketString, a length that disagrees with
// the bytes that arrived, or bytes left over.
std::optional<RPacket> DecodePacket(std::span<const uint8_t> bytes);

}  // namespace vorlan
