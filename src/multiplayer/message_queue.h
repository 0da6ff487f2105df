#pragma once
// Messages that arrived and wait until the game takes them, and the shared
// data cells. Both are plain single-threaded containers with fixed caps, so
// no peer can make the runner hold more than 4,000 messages or 1,000,001
// cells.
#include <cstdint>
#include <vector>

#include "multiplayer/packet.h"

namespace vorlan {

// One received record (a message, or a shared-data update with the cell's
// index as id).
struct TMess {
  uint32_t Sender = 0;
  uint8_t Kind = kPacketMessage;
  int32_t Id = 0;
  RWireValue Value;
};

class CMessageQueue {
 public:
  static constexpr size_t kCapacity = 4000;

  // Appends; a full queue is compacted first. False when even then there
  // is no room: the message is dropped.
  bool Append(TMess message);
  // The oldest untaken message from `player` (0: from anyone), marked
  // taken; false when there is none.
  bool Take(uint32_t player, TMess& out);
  int32_t Count(uint32_t player) const;
  // Marks every message of `player` (0: all) taken, then compacts.
  void Clear(uint32_t player);
  // Records held, taken or not (what the cap counts).
  size_t Held() const { return records_.size(); }

 private:
  struct Record {
    TMess Message;
    bool Taken = false;
  };
  static bool From(const Record& r, uint32_t player) { return !r.Taken && (player == 0 || r.Message.Sender == player); }
  void Compact();
  std::vector<Record> records_;
  size_t firstUntaken_ = 0;
};

inline constexpr int32_t kMaxSharedIndex = 1000000;

class CSharedData {
 public:
  static bool ValidIndex(int64_t index) { return index >= 0 && index <= kMaxSharedIndex; }
  // Both grow the array to index + 1 cells (new ones the real 0); the
  // index must be valid.
  void Set(int32_t index, RWireValue value);
  const RWireValue& Get(int32_t index);
  size_t Size() const { return cells_.size(); }

 private:
  void Grow(int32_t index);
  std::vector<RWireValue> cells_;
};

}  // namespace vorlan
