/*
 * Files instances under the cells their boxes cover and gathers candidates for a box. Each
 * instance carries its own slot with its cell range, and removal goes by that slot, since the box
 * may have changed in the meantime. Insert must come before Update or Remove has any effect.
 * Queries number themselves with a stamp, so that an instance found in several buckets is reported
 * once.
 */
#include "runtime/collision_grid.h"

#include <algorithm>

#include "runtime/instance.h"

namespace vorlan {

namespace {

// The bounding box of an instance without a mask sprite.
bool Boxless(const CInstance& inst) {
  return inst.bbox_left == kNoBoundingBox && inst.bbox_right == kNoBoundingBox &&
         inst.bbox_top == kNoBoundingBox && inst.bbox_bottom == kNoBoundingBox;
}

}  // namespace

// Fills the gap with the last entry instead of shifting the rest, so the order within a list means
// nothing.
bool CCollisionGrid::Erase(std::vector<CInstance*>& list, CInstance* inst) {
  auto it = std::find(list.begin(), list.end(), inst);
  if (it == list.end()) return false;
  *it = list.back();
  list.pop_back();
  return true;
}

void CCollisionGrid::Insert(CInstance& inst) {
  if (inst.grid.registered) return;
  // Set even when the instance has no box, so that a later Update can file it once it gets one.
  inst.grid.registered = true;
  Place(inst);
}

void CCollisionGrid::Remove(CInstance& inst) {
  if (!inst.grid.registered) return;
  Unplace(inst);
  inst.grid.registered = false;
}

void CCollisionGrid::Update(CInstance& inst) {
  if (!inst.grid.registered) return;
  CInstance::GridSlot& slot = inst.grid;
  if (Boxless(inst)) {
    // Leaves the cells but stays registered, ready to be filed again.
    Unplace(inst);
    return;
  }
  // The shift rounds down on both sides of zero: 130 falls in cell 2 and -1 in cell -1, not 0.
  const int32_t x0 = inst.bbox_left >> kCellShift, y0 = inst.bbox_top >> kCellShift;
  const int32_t x1 = inst.bbox_right >> kCellShift, y1 = inst.bbox_bottom >> kCellShift;
  if (x0 == slot.x0 && y0 == slot.y0 && x1 == slot.x1 && y1 == slot.y1) return;
  Unplace(inst);
  Place(inst);
}

void CCollisionGrid::Place(CInstance& inst) {
  CInstance::GridSlot& slot = inst.grid;
  slot.oversize = false;
  // The range 0 to -1 is empty, so loops over the slot's cells do nothing.
  slot.x0 = slot.y0 = 0;
  slot.x1 = slot.y1 = -1;
  if (Boxless(inst)) return;
  slot.x0 = inst.bbox_left >> kCellShift;
  slot.y0 = inst.bbox_top >> kCellShift;
  slot.x1 = inst.bbox_right >> kCellShift;
  slot.y1 = inst.bbox_bottom >> kCellShift;
  // Counted in 64 bits, as huge boxes could overflow 32. A box from 0 to 511 both ways covers 8 *
  // 8 = 64 cells and is still filed; one pixel wider makes 9 * 8 = 72, which goes to the oversize
  // list.
  const int64_t cells = (int64_t{slot.x1} - slot.x0 + 1) * (int64_t{slot.y1} - slot.y0 + 1);
  if (cells > kMaxCellsPerInstance) {
    slot.oversize = true;
    oversize_.push_back(&inst);
    return;
  }
  if (buckets_.empty()) buckets_.resize(size_t{mask_} + 1);
  // Keeps the average at about one entry per bucket or less: at 4096 entries, 4096 buckets become
  // 8192. It must run before the instance is added, so that Grow does not meet it half filed.
  if (entries_ >= buckets_.size()) Grow();
  AddToCells(inst);
}

void CCollisionGrid::AddToCells(CInstance& inst) {
  const CInstance::GridSlot& slot = inst.grid;
  for (int32_t cy = slot.y0; cy <= slot.y1; ++cy)
    for (int32_t cx = slot.x0; cx <= slot.x1; ++cx) {
      // The instance being added is always the last one pushed, so looking at the back of the
      // bucket is enough to spot a repeat.
      std::vector<CInstance*>& bucket = buckets_[Bucket(cx, cy)];
      // Two cells of one instance may share a bucket: keep it there once.
      if (bucket.empty() || bucket.back() != &inst) {
        bucket.push_back(&inst);
        ++entries_;
      }
    }
}

void CCollisionGrid::Grow() {
  // Each instance once: from the bucket of its first cell.
  std::vector<CInstance*> kept;
  for (uint32_t b = 0; b < buckets_.size(); ++b)
    for (CInstance* inst : buckets_[b])
      if (Bucket(inst->grid.x0, inst->grid.y0) == b) kept.push_back(inst);
  // Keeps the mask all ones, as Bucket needs: 4095 becomes 8191. It may change only after the loop
  // above, which finds the first cells with the old mask.
  mask_ = mask_ * 2 + 1;
  buckets_.clear();
  buckets_.resize(size_t{mask_} + 1);
  entries_ = 0;
  for (CInstance* inst : kept) AddToCells(*inst);
}

void CCollisionGrid::Unplace(CInstance& inst) {
  CInstance::GridSlot& slot = inst.grid;
  if (slot.oversize) {
    Erase(oversize_, &inst);
  } else if (!buckets_.empty()) {
    // Two cells may share a bucket holding a single entry, so the count drops only when something
    // was really erased.
    for (int32_t cy = slot.y0; cy <= slot.y1; ++cy)
      for (int32_t cx = slot.x0; cx <= slot.x1; ++cx)
        if (Erase(buckets_[Bucket(cx, cy)], &inst)) --entries_;
  }
  slot.oversize = false;
  slot.x0 = slot.y0 = 0;
  slot.x1 = slot.y1 = -1;
}

void CCollisionGrid::Clear() {
  // Empties the buckets but keeps the table at its grown size.
  for (auto& bucket : buckets_) bucket.clear();
  entries_ = 0;
  oversize_.clear();
}

bool CCollisionGrid::Collect(int64_t left, int64_t top, int64_t right, int64_t bottom, std::vector<CInstance*>& out) {
  // An inverted box covers nothing: that is a complete answer, not a request to scan the list.
  if (right < left || bottom < top) return true;
  const int64_t x0 = left >> kCellShift, y0 = top >> kCellShift;
  const int64_t x1 = right >> kCellShift, y1 = bottom >> kCellShift;
  // Each side is checked first, so the product is formed only from small numbers and cannot
  // overflow.
  if (x1 - x0 + 1 > kMaxCellsPerQuery || y1 - y0 + 1 > kMaxCellsPerQuery ||
      (x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerQuery)
    return false;
  // A new number makes the marks of earlier queries stale without touching the instances.
  if (++stamp_ == 0) {
    // The stamp wrapped: no instance may still carry a current one.
    for (auto& bucket : buckets_)
      for (CInstance* inst : bucket) inst->grid.stamp = 0;
    for (CInstance* inst : oversize_) inst->grid.stamp = 0;
    stamp_ = 1;
  }
  auto visit = [&](CInstance* inst) {
    if (inst->grid.stamp == stamp_) return;
    inst->grid.stamp = stamp_;
    out.push_back(inst);
  };
  for (CInstance* inst : oversize_) visit(inst);
  // The table is first allocated when an instance is filed under cells, so until then only the
  // oversize list can hold anything.
  if (buckets_.empty()) return true;
  for (int64_t cy = y0; cy <= y1; ++cy)
    for (int64_t cx = x0; cx <= x1; ++cx)
      for (CInstance* inst : buckets_[Bucket(static_cast<int32_t>(cx), static_cast<int32_t>(cy))]) visit(inst);
  return true;
}

}  // namespace vorlan
