#pragma once
// Where the running room's instances are, coarsely: a uniform grid of
// square cells, hashed into a table of buckets so that rooms of any size
// (and instances far outside them) cost the same. The table doubles as the
// number of kept cells grows, so buckets stay short and queries and
// removals cost the same for a thousand instances as for thirty thousand.
// Collision queries take their candidates from here and test masks only on
// those.
//
// An instance is kept under every cell its bounding box touches; one that
// covers very many cells is kept in a separate list that every query
// visits. Moving within the same cells costs one comparison.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorlan {

class CInstance;

class CCollisionGrid {
 public:
  static constexpr int32_t kCellShift = 6;  // 64-pixel cells
  static constexpr uint32_t kMinBuckets = 4096;
  // Boxes over more cells than this go to the oversize list.
  static constexpr int64_t kMaxCellsPerInstance = 64;
  // Queries over more cells than this are left to a scan of the list.
  static constexpr int64_t kMaxCellsPerQuery = 256;

  CCollisionGrid() = default;
  CCollisionGrid(const CCollisionGrid&) = delete;
  CCollisionGrid& operator=(const CCollisionGrid&) = delete;

  // Starts keeping the instance (by its bounding box; an instance without
  // a shape is remembered but kept under no cell).
  void Insert(CInstance& inst);
  void Remove(CInstance& inst);
  // After the bounding box changed; nothing for an instance not kept.
  void Update(CInstance& inst);
  void Clear();

  // Appends to `out`, once each, every kept instance whose cells meet the
  // box (inclusive pixel bounds); they still need their own tests. False,
  // with nothing appended, when the box covers too many cells for the grid
  // to help: the caller scans its list instead.
  bool Collect(int64_t left, int64_t top, int64_t right, int64_t bottom, std::vector<CInstance*>& out);

 private:
  static uint32_t Hash(int32_t cx, int32_t cy) {
    uint32_t h = static_cast<uint32_t>(cx) * 73856093u ^ static_cast<uint32_t>(cy) * 19349663u;
    return h ^ (h >> 13);
  }
  uint32_t Bucket(int32_t cx, int32_t cy) const { return Hash(cx, cy) & mask_; }
  void Place(CInstance& inst);
  // Adds the instance under the cells its slot names.
  void AddToCells(CInstance& inst);
  void Unplace(CInstance& inst);
  // Doubles the table and files every kept instance anew.
  void Grow();
  // False when the instance was not in the list.
  static bool Erase(std::vector<CInstance*>& list, CInstance* inst);

  std::vector<std::vector<CInstance*>> buckets_;
  uint32_t mask_ = kMinBuckets - 1;
  // Entries over all buckets.
  size_t entries_ = 0;
  std::vector<CInstance*> oversize_;
  uint32_t stamp_ = 0;
};

}  // namespace vorlan
