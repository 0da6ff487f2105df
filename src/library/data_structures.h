#pragma once
// The data structures of one running game: a table of each kind and the
// comparison precision they share.
#include <cstdint>
#include <memory>
#include <vector>

#include "library/ds_grid.h"
#include "library/ds_list.h"
#include "library/ds_map.h"
#include "library/ds_priority.h"
#include "library/ds_stack_queue.h"

namespace vorlan {

// The structures of one kind, addressed by index. A destroyed structure's
// index is given to the next one created.
template <class T>
class CDS_Table {
 public:
  // The structure at index, or null when the index holds none.
  T* Get(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(slots_.size())) return nullptr;
    return slots_[index].get();
  }
  // Takes the lowest empty slot, else a new one at the end.
  int32_t Create(std::unique_ptr<T> structure) {
    for (size_t i = 0; i < slots_.size(); ++i)
      if (!slots_[i]) {
        slots_[i] = std::move(structure);
        return static_cast<int32_t>(i);
      }
    slots_.push_back(std::move(structure));
    return static_cast<int32_t>(slots_.size() - 1);
  }
  int32_t Create() { return Create(std::make_unique<T>()); }
  void Destroy(int32_t index) {
    if (Get(index) != nullptr) slots_[index].reset();
  }
  void Clear() { slots_.clear(); }

 private:
  std::vector<std::unique_ptr<T>> slots_;
};

class CDataStructures {
 public:
  CDS_Table<CDS_Stack> Stacks;
  CDS_Table<CDS_Queue> Queues;
  CDS_Table<CDS_List> Lists;
  CDS_Table<CDS_Map> Maps;
  CDS_Table<CDS_Priority> Priorities;
  CDS_Table<CDS_Grid> Grids;

  // Tolerance of real comparisons; always >= 0.
  double Precision = 1e-8;
};

}  // namespace vorlan
