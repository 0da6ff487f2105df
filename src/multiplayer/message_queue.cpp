/*
 * Holds arrived messages in arrival order and marks them taken instead of erasing them, so a take
 * shifts nothing; compaction later erases the marked ones together. The shared cells are a plain
 * array that grows when an index is first touched, by a read as well as a write.
 */
#include "multiplayer/message_queue.h"

#include <algorithm>

namespace vorlan {

bool CMessageQueue::Append(TMess message) {
  // Taken records count toward the cap until this compaction, so the append fails only when 4,000
  // untaken messages wait.
  if (records_.size() >= kCapacity) Compact();
  if (records_.size() >= kCapacity) return false;
  records_.push_back(Record{std::move(message), false});
  return true;
}

bool CMessageQueue::Take(uint32_t player, TMess& out) {
  for (size_t i = firstUntaken_; i < records_.size(); ++i) {
    if (!From(records_[i], player)) continue;
    records_[i].Taken = true;
    out = records_[i].Message;
    while (firstUntaken_ < records_.size() && records_[firstUntaken_].Taken) ++firstUntaken_;
    return true;
  }
  return false;
}

int32_t CMessageQueue::Count(uint32_t player) const {
  int32_t n = 0;
  for (size_t i = firstUntaken_; i < records_.size(); ++i)
    if (From(records_[i], player)) ++n;
  return n;
}

void CMessageQueue::Clear(uint32_t player) {
  for (size_t i = firstUntaken_; i < records_.size(); ++i)
    if (From(records_[i], player)) records_[i].Taken = true;
  Compact();
}

void CMessageQueue::Compact() {
  auto taken = [](const Record& r) { return r.Taken; };
  records_.erase(std::remove_if(records_.begin(), records_.end(), taken), records_.end());
  // The erase moved every remaining record forward, so the old start would skip untaken ones.
  firstUntaken_ = 0;
}

void CSharedData::Grow(int32_t index) {
  if (static_cast<size_t>(index) >= cells_.size()) cells_.resize(static_cast<size_t>(index) + 1);
}

void CSharedData::Set(int32_t index, RWireValue value) {
  Grow(index);
  cells_[static_cast<size_t>(index)] = std::move(value);
}

const RWireValue& CSharedData::Get(int32_t index) {
  Grow(index);
  return cells_[static_cast<size_t>(index)];
}

}  // namespace vorlan
