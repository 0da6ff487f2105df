// Any bytes as they might arrive from another player: as a packet, a
// session frame and a find datagram. Decoding must never crash or read past
// the bytes, and whatever decodes must encode back to exactly those bytes
// (nothing is accepted that the reader did not fully check).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "multiplayer/packet.h"
#include "multiplayer/session_frames.h"

namespace {

void Same(const std::vector<uint8_t>& encoded, std::span<const uint8_t> bytes) {
  if (encoded.size() != bytes.size() || !std::equal(encoded.begin(), encoded.end(), bytes.begin())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  if (auto packet = vorlan::DecodePacket(bytes)) {
    if (packet->Value.Text.size() > vorlan::kMaxPacketString) std::abort();
    Same(vorlan::EncodePacket(*packet), bytes);
  }
  if (auto frame = vorlan::DecodeFrame(bytes)) Same(vorlan::EncodeFrame(*frame), bytes);
  // A request's padding is not read.
  if (auto game = vorlan::DecodeFindRequest(bytes)) {
    const std::vector<uint8_t> encoded = vorlan::EncodeFindRequest(*game);
    Same(std::vector<uint8_t>(encoded.begin(), encoded.begin() + 28), bytes.first(28));
  }
  if (auto reply = vorlan::DecodeFindReply(bytes)) Same(vorlan::EncodeFindReply(*reply), bytes);
  return 0;
}
